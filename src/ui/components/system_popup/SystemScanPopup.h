#pragma once
// SystemScanPopup: the system announcement card the per-screen intros use —
// the xinhuo cinematic in its quick, confirm-only form. It opens the moment
// it enters the tree, waits for the confirm and then removes itself.
//
// Invariants: fast mode on and automatic dismissal off; empty title and
// confirm texts read "薪火系统" and "我知道了"; close() acts as the confirm
// while open and does nothing once the closing began; `dismissed` comes once,
// right after `cinematic_finished`, and the popup frees itself at the end of
// that frame, so hosts drop their pointer then.

#include <string>

#include "engine/core/Signal.h"
#include "ui/components/xinhuo/XinhuoCinematicOverlay.h"

namespace tv::ui {

class SystemScanPopup : public XinhuoCinematicOverlay {
 public:
  SystemScanPopup();

  /// Sets the three texts (empty ones keep theirs) and plays them; an opening under way carries on with them.
  void play_open(const std::string& title, const std::string& body,
                 const std::string& confirm = DEFAULT_CONFIRM);
  void close() override;

  Signal<> dismissed;

  /// What a narrow phone keeps free beside the panel, each side.
  static constexpr float SIDE_MARGIN = 24.f;

 protected:
  void _enter_tree() override;
  void _on_cinematic_finished() override;

 private:
  /// A phone narrower than the panel gets the panel at its own width, less a margin each side.
  void fit_panel();

  bool done_ = false;
};

}  // namespace tv::ui
