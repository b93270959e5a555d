#pragma once
// MainMenuScreen: the screen of the route `main_menu`, the first the player
// sees and the one play returns to: a slow slideshow of background pictures,
// the title, four buttons (start, continue, settings, quit), a notice line, a
// platform status panel (message, consent button, retry button) and the
// embedded settings panel.
//
// It holds no game logic and never reads the game state: each button only
// emits its signal, and the router pushes in what the menu must show (the
// platform status, notices, whether an overlay covers the menu).
//
// Invariants:
//  - The set-up runs once, when the screen becomes ready; later setup calls do
//    nothing (a new entry to the route makes a new screen).
//  - Before it is ready the screen keeps the last status and the modal flag
//    and applies them right after the set-up.
//  - Start is disabled and dimmed while the platform is not ready; while an
//    overlay blocks the menu no button, panel or the settings takes input.
//  - Missing artwork leaves the drawn stand-ins (a dusk landscape, the title
//    in brush script, text buttons) and is never an error.

#include <array>
#include <memory>
#include <string>

#include "engine/core/SceneTree.h"
#include "engine/core/Value.h"
#include "engine/gfx/Control.h"
#include "engine/gfx/Tween.h"
#include "ui/routing/RoutedScreen.h"

namespace tv::gfx {
class Button;
class Label;
class PanelContainer;
class TextureRect;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class MenuParticleField;
class SettingsPopup;

class MainMenuScreen : public gfx::Control, public RoutedScreen {
 public:
  static constexpr const char* LAYOUT_PATH = "ui/screens/menu/MainMenuScreen";
  static constexpr double CYCLE_SECONDS = 5.0;
  static constexpr double CROSSFADE_SECONDS = 3.0;
  static constexpr double ZOOM_SECONDS = 8.0;
  static constexpr float ZOOM_SCALE = 1.08f;
  static constexpr int ZOOM_FRAME_RATE = 20;
  static constexpr double STATUS_AUTO_HIDE_SECONDS = 5.0;
  static constexpr double POWER_RISE_SECONDS = 1.0;
  static constexpr float POWER_AT_REST = 0.18f;
  static constexpr const char* TITLE_TEXT = "归烬原";

  MainMenuScreen();
  ~MainMenuScreen() override;

  // --- RoutedScreen ---------------------------------------------------------------------
  void setup(const Value& params) override;
  bool show_notice(const std::string& text) override;
  void update_platform_status(const Value& status) override;
  bool open_settings_panel() override;
  void set_modal_input_blocked(bool blocked) override;
  MainMenuSignals* main_menu_signals() override { return &signals_; }

  void close_settings_panel();
  bool is_set_up() const { return set_up_; }
  bool modal_blocked() const { return blocked_; }
  bool platform_ready() const { return platform_ready_; }
  int background_index() const { return bg_index_; }
  MenuParticleField* particle_field() const { return particles_; }

  MainMenuSignals signals_;

 protected:
  void _ready() override;
  void _exit_tree() override;
  void _process(double delta) override;
  void _resized() override;
  void draw(gfx::Canvas& canvas) override;

 private:
  void run_setup(const Value& params);
  void apply_layout();
  void apply_status_view(const Value& view);
  void apply_modal_state();
  void start_cycle();
  void change_background();
  void zoom(gfx::TextureRect* layer);
  void pulse(gfx::Button* button, float scale);

  gfx::Control* background_root_ = nullptr;
  std::array<gfx::TextureRect*, 2> layers_{};
  MenuParticleField* particles_ = nullptr;
  std::array<gfx::Tween::Ref, 2> zooms_;
  gfx::TextureRect* title_art_ = nullptr;
  gfx::Label* title_label_ = nullptr;
  gfx::TextureRect* subtitle_art_ = nullptr;
  gfx::VBoxContainer* button_stack_ = nullptr;
  std::array<gfx::Button*, 4> buttons_{};
  gfx::Label* notice_ = nullptr;
  gfx::PanelContainer* status_panel_ = nullptr;
  gfx::Label* status_label_ = nullptr;
  gfx::Button* privacy_button_ = nullptr;
  gfx::Button* retry_button_ = nullptr;
  SettingsPopup* settings_panel_ = nullptr;

  Value pending_params_ = Value::object();
  bool has_pending_params_ = false;
  Value pending_status_;
  bool set_up_ = false;
  bool blocked_ = false;
  bool platform_ready_ = true;
  int bg_index_ = 0;
  int showing_layer_ = 0;
  bool crossfading_ = false;
  std::vector<std::string> backgrounds_;
  std::shared_ptr<SceneTree::TreeTimer> cycle_timer_;
  std::shared_ptr<SceneTree::TreeTimer> status_timer_;
  gfx::Tween::Ref crossfade_;
  gfx::Tween::Ref pulse_;
};

}  // namespace tv::ui
