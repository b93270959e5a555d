#pragma once
// FarmPlotButton: one plot as a self-contained tile, for hosts that show plots
// as a grid of buttons: its ground picture by state, the crop with idle
// motions, a title and a status line, a guide target "farm_plot_<id>", and a
// timed action overlay (countdown and bar) that a tap hurries to its end.
//
// Invariants:
//  - Idle, running or finishing (the 0.35 s of "农事完成"): a new action or
//    cancel_action brings a running one back to idle without the signal; the
//    signal carries the id that was passed in.
//  - A tap while an action runs only hurries it; otherwise it reports the plot.
//  - At most one of sprout, sway and pulse runs; a crop picture we do not
//    ship shows a disc with the crop's first character instead.
// Parts by name: GroundButton, CropRect (CropGlyph), InfoPanel (TitleLabel,
// SubLabel), ActionOverlay (Surface, ActionArt, WaterStream, StatusPanel
// (ActionText, ProgressTrack, ProgressFill), HintLabel).

#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/Control.h"
#include "engine/gfx/Tween.h"

namespace tv::gfx {
class ColorRect;
class Label;
class PanelContainer;
class TextureButton;
class TextureRect;
}  // namespace tv::gfx

namespace tv::ui {

class GlyphDisc;

class FarmPlotButton : public gfx::Control {
 public:
  static constexpr float TILE_WIDTH = 256, TILE_HEIGHT = 180;
  static constexpr double FINISH_HOLD = 0.35;   ///< "农事完成" stays this long
  static constexpr double HURRY_WINDOW = 0.35;  ///< a hurried action ends within this

  /// "%d  %s·%s" (the crop reads "荒地" on a locked plot).
  static std::string title_text(const Value& data);
  /// "%s｜%s", or the progress alone without the value text.
  static std::string status_text(const Value& data);

  FarmPlotButton();
  ~FarmPlotButton() override;

  void setup(const Value& data);
  void play_farm_action(const std::string& action_id, double duration);
  void accelerate_action();
  void cancel_action();
  bool is_action_running() const { return running_; }
  double action_progress() const;
  double remaining_seconds() const;
  void play_harvest_animation();
  void play_plant_animation();

  int plot_id() const { return plot_id_; }
  const std::string& guide_target_id() const { return target_; }
  gfx::Control* ground() const;
  gfx::Label* action_text() const { return action_text_; }
  gfx::Label* hint() const { return hint_; }
  gfx::Control* crop() const;
  /// "sway", "pulse", "sprout" or "" for the crop's running motion.
  const std::string& crop_motion() const { return motion_; }

  Signal<int> plot_clicked;
  Signal<const std::string&> action_animation_completed;

 protected:
  void _process(double delta) override;
  bool is_animating() const override { return running_; }
  void _exit_tree() override;

 private:
  void on_tap();
  void stop_crop_motion();
  void start_sway();
  void start_pulse();
  void sprout();
  void ripen();
  void state_changed_effect(const std::string& state);
  void update_progress();
  void start_action_motion(const std::string& kind);
  gfx::Vec2 ground_centre() const;

  int plot_id_ = 0;
  bool selected_ = false;
  std::string target_;
  std::string previous_state_;
  bool has_previous_ = false;
  std::string motion_;
  gfx::Tween::Ref crop_tween_;
  gfx::Tween::Ref action_tween_;
  gfx::Tween::Ref finish_tween_;
  bool running_ = false;
  std::string action_id_, kind_;
  double duration_ = 0.1, elapsed_ = 0;
  gfx::Vec2 crop_rest_;

  gfx::TextureButton* ground_ = nullptr;
  gfx::TextureRect* crop_ = nullptr;
  GlyphDisc* crop_glyph_ = nullptr;
  gfx::PanelContainer* info_ = nullptr;
  gfx::Label* title_ = nullptr;
  gfx::Label* sub_ = nullptr;
  gfx::Control* overlay_ = nullptr;
  gfx::TextureRect* surface_ = nullptr;
  gfx::Control* art_ = nullptr;
  gfx::TextureRect* art_picture_ = nullptr;
  GlyphDisc* art_glyph_ = nullptr;
  gfx::TextureRect* stream_ = nullptr;
  gfx::Label* action_text_ = nullptr;
  gfx::ColorRect* fill_ = nullptr;
  gfx::Label* hint_ = nullptr;
};

}  // namespace tv::ui
