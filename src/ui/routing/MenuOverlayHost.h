#pragma once
// MenuOverlayHost: the router's one place for modal overlays above the routed
// screens (the consent and legal screens, the save slots, the reset question,
// the settings overlay). It is the drawing layer `MenuModalLayer` (128) with
// the full-screen host `MenuModalHost` in it, and keeps at most one current
// overlay and one hidden beneath it (a legal page over the consent screen).
//
// Invariants:
//  - Idle, the host is hidden and lets every click through; open, it is
//    visible and stops clicks, so nothing beneath can be pressed.
//  - An overlay released elsewhere counts as closed: every test checks that
//    it is still alive.
//  - A released overlay is hidden at once and freed at the end of the frame,
//    so an overlay may close itself from its own button.
//  - `modal_changed` is emitted whenever the open state is set (the router
//    blocks or frees the main menu on it).
// Main thread only.

#include <memory>
#include <string>

#include "engine/core/Signal.h"
#include "engine/gfx/Control.h"

namespace tv::ui {

class MenuOverlayHost : public gfx::Control {
 public:
  static constexpr const char* NODE_NAME = "MenuModalLayer";
  static constexpr const char* HOST_NAME = "MenuModalHost";
  static constexpr const char* MOUNTED_NAME = "PlatformMenuOverlay";
  static constexpr int LAYER = 128;

  MenuOverlayHost();

  gfx::Control* host() const { return host_; }
  /// The current overlay when it is still alive.
  gfx::Control* current() const;
  gfx::Control* previous() const;
  bool is_open() const { return current() != nullptr; }

  /// Mounts a packaged screen as the current overlay, named "PlatformMenuOverlay",
  /// filling the host. With `free_existing` false the current overlay becomes
  /// the hidden one beneath it instead of being released. Returns it, or
  /// nullptr for no control.
  gfx::Control* mount(std::unique_ptr<gfx::Control> overlay, bool free_existing = true);
  /// Adds a dialog that lays itself out as the current overlay (the old one is released).
  gfx::Control* add_dialog(std::unique_ptr<gfx::Control> dialog);
  /// Removes the current and the hidden overlay; the host goes idle.
  void clear();
  /// Removes the current overlay and brings the hidden one back.
  void restore();
  void set_modal_active(bool active);

  Signal<bool> modal_changed;

 private:
  struct Slot {
    gfx::Control* ptr = nullptr;
    std::weak_ptr<void> life;
    gfx::Control* get() const { return life.expired() ? nullptr : ptr; }
    void set(gfx::Control* c) {
      ptr = c;
      life = c != nullptr ? c->lifetime() : std::weak_ptr<void>{};
    }
  };
  static void release(gfx::Control* overlay);

  gfx::Control* host_ = nullptr;
  Slot current_, previous_;
};

}  // namespace tv::ui
