#pragma once
// XinhuoCinematicOverlay: the full-screen "system" announcement of the xinhuo
// know-how — a dark veil, a scanning grid, a framed panel with a title, a
// body written out like a typewriter, rising embers and a confirm button —
// that reports when the player has dismissed it. It holds no game state.
//
// Invariants:
//  - Its parts are built once, when it first enters the tree; it is hidden
//    until played and, while shown, takes every pointer event (z 100).
//  - play() is ignored while playing. All steps of one play run side by side
//    from the call; in fast mode each is 0.35 of its time, except the 0.82 s
//    scan sweep and the 0.35 s closing fade.
//  - Finishing (confirm, auto-dismiss, close, skip) stops every pending step,
//    fades out over 0.35 s, hides, restores the opacity and runs the finish
//    hook once; a close or skip during that fade does nothing.
//  - The texts reach the parts at the build and through play_custom; the
//    fast and auto-dismiss settings are read each time a play starts.
//  - Pictures we do not have are drawn: a cyan grid, an opaque framed panel,
//    a glow line. Sounds go to the audio manager when there is one.
//  - The embers rise behind the panel's words (their layer lies in the panel,
//    under its texts), at the design size's points.
// Parts by name: DarkOverlay, FullScreenScanMaterial, PanelRoot, PanelGrid,
// PanelBg, Scanline, Title, BodyText, ConfirmButton, EmberContainer.

#include <string>
#include <vector>

#include "engine/core/Signal.h"
#include "engine/gfx/Control.h"
#include "engine/gfx/Tween.h"

namespace tv::gfx {
class Button;
class ColorRect;
class Label;
class MarginContainer;
class RichTextLabel;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class AudioManagerClass;

class XinhuoCinematicOverlay : public gfx::Control {
 public:
  static constexpr const char* IMAGE_DIR = "assets/images/transparent/99_system_popup/";
  static constexpr const char* GRID_IMAGE =
      "assets/images/transparent/99_system_popup/system_grid_overlay.png";
  static constexpr const char* FRAME_IMAGE =
      "assets/images/transparent/99_system_popup/system_panel_frame.png";
  static constexpr const char* SCANLINE_IMAGE =
      "assets/images/transparent/99_system_popup/system_scan_line.png";
  static constexpr const char* DEFAULT_TITLE = "薪火系统";
  static constexpr const char* DEFAULT_CONFIRM = "我知道了";
  static constexpr double FAST_FACTOR = 0.35;
  static constexpr double SCAN_SWEEP = 0.82;
  static constexpr double CLOSE_FADE = 0.35;
  static constexpr double EMBER_INTERVAL = 0.15;
  static constexpr double AUTO_DISMISS = 12.0;
  static constexpr float PANEL_WIDTH = 928.f, PANEL_HEIGHT = 1350.f;
  static constexpr float SCANLINE_INSET = 44.f;
  /// The panel's size over an overlay of `area`: its full size, or inside a smaller
  /// phone's edges by the popup margin.
  static gfx::Vec2 panel_size_for(gfx::Vec2 area);
  /// The design size the embers' points are given in.
  static constexpr float DESIGN_WIDTH = 1080.f, DESIGN_HEIGHT = 1920.f;
  /// Where on the design page the embers start.
  static constexpr float EMBER_Y = 1280.f;

  /// The introduction shown when no body is set.
  static const std::string& default_body();

  XinhuoCinematicOverlay();

  std::string title_text = DEFAULT_TITLE;
  std::string body_text = default_body();
  std::string confirm_text = DEFAULT_CONFIRM;
  bool fast_mode = false;
  bool auto_dismiss = true;

  void play();
  /// Each non-empty text replaces its setting (for later plays too) and its part; then play().
  void play_custom(const std::string& custom_title = "", const std::string& custom_body = "",
                   const std::string& custom_confirm = "");
  /// While playing, the confirm press; otherwise skip().
  virtual void close();
  /// Once until the next play: stops everything, shows the final look and finishes.
  void skip();

  bool is_playing() const { return playing_; }
  bool is_closing() const { return closing_; }
  gfx::Label* title_label() const { return title_; }
  gfx::RichTextLabel* body_label() const { return body_; }
  gfx::Button* confirm_button() const { return confirm_; }
  gfx::Control* ember_layer() const { return embers_; }

  Signal<> cinematic_finished;

 protected:
  void _enter_tree() override;
  void _resized() override;
  /// Runs after the closing fade, hidden and at full opacity again; the base emits cinematic_finished.
  virtual void _on_cinematic_finished();
  /// The confirm press: only while playing, the seal sound and the finish.
  void _on_confirm_pressed();
  /// Writes the three texts into their parts.
  void write_texts();
  void build();
  bool built_ = false;

 private:
  class ScanGrid;
  class ScanLine;
  void fit_panel();
  void reset_look();
  void show_final_look();
  void stop_all();
  void finish();
  void emit_embers();
  void sound(void (*play_it)(AudioManagerClass&));

  bool playing_ = false, closing_ = false, skipped_ = false;
  gfx::ColorRect* veil_ = nullptr;
  ScanGrid* grid_ = nullptr;
  gfx::Control* panel_root_ = nullptr;
  gfx::MarginContainer* content_ = nullptr;
  gfx::VBoxContainer* rows_ = nullptr;
  ScanGrid* panel_grid_ = nullptr;
  gfx::Control* panel_bg_ = nullptr;
  ScanLine* scanline_ = nullptr;
  gfx::Label* title_ = nullptr;
  gfx::RichTextLabel* body_ = nullptr;
  gfx::Button* confirm_ = nullptr;
  gfx::Control* embers_ = nullptr;
  std::vector<gfx::Tween::Ref> running_;
};

}  // namespace tv::ui
