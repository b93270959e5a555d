#pragma once
// AppShell: the page frame. It fills its parent and holds, back to front, the
// paper base, the page background, the weather overlay (AtmosphereOverlay)
// and the safe-area margin container whose column `MainVBox` holds the page content.
// The router holds the outer shell, whose column hosts `ScreenContainer`. A
// shell inside another shell (a screen's own) hides its base, background and
// overlay and takes zero margins, so the outer shell alone frames the page.
//
// Invariants:
//  - Whether a shell is nested is decided once, when it enters the tree.
//  - The outer shell's margins follow every size change, by the page mode
//    the router set for the route shown (zero on full-screen routes).
//  - Every child is optional: a shell without SafeAreaMargin applies no
//    margins and still works.
// The engine's scroll containers take a drag over from any child past the
// drag threshold, so no mouse-filter fix-up of scroll contents is needed.

#include <string>

#include "engine/gfx/Control.h"

namespace tv::gfx {
class MarginContainer;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class AppShell : public gfx::Control {
 public:
  static constexpr const char* NODE_NAME = "AppShell";
  static constexpr int SHELL_MARGIN_LEFT = 64;
  static constexpr int SHELL_MARGIN_TOP = 42;
  static constexpr int SHELL_MARGIN_RIGHT = 64;
  static constexpr int SHELL_MARGIN_BOTTOM = 32;

  /// A shell with the standard children (PaperBase, PageBackground, SafeAreaMargin/MainVBox).
  AppShell();
  /// A shell with no children (a screen builds its own).
  struct Empty {};
  explicit AppShell(Empty);

  /// The content column (`MainVBox`), or nullptr.
  gfx::VBoxContainer* get_content_root() const;
  gfx::MarginContainer* safe_area_margin() const;
  bool is_nested() const { return nested_; }
  /// The router's shell mode: full-screen pages take zero margins; a viewport
  /// size with both sides above 1 is used in place of the real one.
  void set_page_mode(bool fullscreen, gfx::Vec2 viewport_override = {});

 protected:
  void _enter_tree() override;
  void _resized() override;

 private:
  void apply_margins();

  bool nested_ = false;
  bool started_ = false;
  bool fullscreen_ = false;
  gfx::Vec2 viewport_override_{};
};

}  // namespace tv::ui
