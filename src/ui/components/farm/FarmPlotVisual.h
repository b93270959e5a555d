#pragma once
// FarmPlotVisual: one plot on the painted farm scene, placed by its layout
// slot: the tilled, wet and ash ground layers (each through its own reveal
// effect), the crop picture, the selection outline, an action layer (tool,
// water stream, particles) and a tap area shaped by the slot's mask.
//
// Invariants:
//  - Idle or busy: play_action_feedback on an idle plot with an animation
//    makes it busy until the clip ends (the after-state is shown, the finished
//    signal sent once) or until cancel_action (the after-state only when
//    forced, no signal). A request while busy is dropped with its after-state.
//  - Taps count only where the mask is more than 15 % opaque; without a mask
//    picture the slot's drawn stand-in shape takes its place.
//  - A picture we do not ship logs its path once and is replaced by a drawn
//    stand-in; the crop picture is loaded only when its path changes.
// Parts by name: DryGround, TilledLayer, WetLayer, AshLayer, Crop, Selection,
// ActionLayer (Tool, WaterStream, Particles), TapArea.

#include <memory>
#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/Control.h"
#include "engine/gfx/Material.h"

namespace tv::gfx {
class AnimationPlayer;
class Button;
class Particles;
class TextureRect;
}  // namespace tv::gfx

namespace tv::ui {

class GlyphDisc;

class FarmPlotVisual : public gfx::Control {
 public:
  /// The least height, on screen, of the word on a crop's seal.
  static constexpr float SEAL_TEXT_SHOWN = 26.f;
  /// The scale the page draws this plot at (the field's and the plot's own together).
  void set_shown_scale(float k);
  static constexpr const char* ART_DIR = "res://assets/images/transparent/15_farmpack/";
  static constexpr const char* HOE_ART = "res://assets/images/transparent/15_farmpack/04_tools/hoe.png";
  static constexpr const char* BUCKET_ART = "res://assets/images/transparent/15_farmpack/04_tools/bucket.png";
  static constexpr const char* STREAM_ART =
      "res://assets/images/transparent/15_farmpack/04_tools/water_stream.png";
  static constexpr const char* ASH_SCOOP_ART =
      "res://assets/images/transparent/15_farmpack/04_tools/ash_scoop.png";
  static constexpr const char* NOISE_ART =
      "res://assets/images/transparent/15_farmpack/07_fx/reveal_noise.png";
  static constexpr float HIT_ALPHA = 0.15f;
  static constexpr float CROP_WIDTH = 200, CROP_HEIGHT = 120;
  static constexpr float TOOL_SIZE = 126, STREAM_SIZE = 118;

  /// The path of a slot picture ("02_masks", "_mask.png" → ".../02_masks/plot_03_mask.png").
  static std::string slot_picture(int slot, const char* folder, const char* suffix);
  /// "plant_<crop>" becomes "plant"; other ids stay.
  static std::string normalized_action(const std::string& action_id);

  FarmPlotVisual();
  ~FarmPlotVisual() override;

  void setup(int plot_id, const Value& layout);
  void bind_runtime_plot_id(int plot_id, int art_slot_id);
  void apply_persistent_state(const Value& data);
  void play_action_feedback(const std::string& action_id, const Value& context);
  void cancel_action(bool force_final_state = true);
  bool is_action_busy() const;
  std::string active_action_id() const;
  void set_selected(bool selected);
  /// "tilled", "wet" or "ash"; 0 for any other name.
  float reveal_progress(const std::string& layer) const;

  int plot_id() const { return plot_id_; }
  int art_slot() const { return art_slot_; }
  const Value& current_state() const { return current_; }
  /// The action origin in slot pixels.
  gfx::Vec2 action_origin() const { return origin_; }
  gfx::Control* tap_area() const;
  gfx::Control* crop() const { return crop_; }
  gfx::Control* selection() const;

  Signal<int> plot_clicked;
  Signal<int, const std::string&> action_feedback_finished;

 protected:
  void _enter_tree() override;
  void _exit_tree() override;

 private:
  struct Layer {
    gfx::TextureRect* rect = nullptr;
    gfx::MaterialRef material;
  };

  gfx::TextureRef slot_texture(const char* folder, const char* suffix, int kind);
  void set_reveal(Layer& layer, float progress);
  void show_crop_picture(const Value& data);
  void reset_action_layer();
  void finish();
  void impact(const std::string& kind);
  void build_clips();
  Layer* layer_for(const std::string& action);
  // The guide points at a plot by "farm_plot_<id>".
  void register_guide_target();

  int plot_id_ = 0;
  int art_slot_ = 0;
  std::string guide_target_;
  Value layout_ = Value::object();
  Value current_ = Value::object();
  Value target_ = Value::object();
  std::string action_;
  bool finished_sent_ = false;
  std::string crop_path_;
  gfx::Vec2 origin_;
  gfx::Vec2 crop_rest_;
  Layer tilled_, wet_, ash_;
  gfx::TextureRect* dry_ = nullptr;
  gfx::Control* crop_ = nullptr;
  gfx::TextureRect* crop_picture_ = nullptr;
  GlyphDisc* crop_glyph_ = nullptr;
  float shown_scale_ = 1.f;
  bool lock_glyph_ = false;
  void size_crop_glyph();
  gfx::Control* crop_rows_ = nullptr;  // the drawn plants of a crop without a picture
  gfx::TextureRect* selection_ = nullptr;
  gfx::Control* action_layer_ = nullptr;
  gfx::Control* tool_ = nullptr;
  gfx::TextureRect* tool_picture_ = nullptr;
  GlyphDisc* tool_glyph_ = nullptr;
  gfx::TextureRect* stream_ = nullptr;
  gfx::Particles* particles_ = nullptr;
  gfx::Button* tap_ = nullptr;
  gfx::AnimationPlayer* player_ = nullptr;
  gfx::TextureRef mask_;
  gfx::TextureRef noise_;
};

}  // namespace tv::ui
