#pragma once
// PopupScrollDragHelper: lets the player scroll a popup's lists by dragging
// anywhere over them, across the buttons inside too, with a fling after a
// quick swipe, while a plain tap still reaches the control under the finger.
// The popup calls handle_input from its _input hook, which sees each event
// before any control inside the popup.
//
// Invariants:
//  - A touch becomes a drag once it is more than the kit's drag threshold
//    (18 px, straight line) from the press; from then on the offset follows the finger from the press
//    point and the motions and the release are consumed, so nothing under
//    the finger activates. The motion that crosses the threshold is scrolled
//    by and still passed on, so the control under the finger lets go of its
//    press.
//  - A gesture that never crossed passes through untouched: a tap stays a tap.
//  - Only the vertical offset moves. A listed container is driven by the
//    helper alone: its own drag is switched off at the press.
//  - One state per host, dropped with the host; a press stops that host's
//    fling.
// Main thread only.

#include <span>

#include "engine/gfx/InputEvent.h"

namespace tv::gfx {
class Control;
class ScrollContainer;
}  // namespace tv::gfx

namespace tv::ui {

class PopupScrollDragHelper {
 public:
  static constexpr float FLING_MIN_VELOCITY = 120.f;
  static constexpr float FLING_TIME_FACTOR = 0.28f;
  static constexpr double FLING_DURATION = 0.3;
  /// The kit's one drag threshold.
  static constexpr float DRAG_THRESHOLD = gfx::kDragThreshold;

  PopupScrollDragHelper() = delete;

  /// Looks at one event for `host` over `scrolls`; true when it consumed the event.
  static bool handle_input(gfx::Control* host, const gfx::InputEvent& event,
                           std::span<gfx::ScrollContainer* const> scrolls);
  /// Whether a fling this host started is still running.
  static bool is_flinging(const gfx::Control* host);
  /// The fling target for a release at `offset` with `velocity` (px/s, positive while the finger moves up),
  /// clamped to 0..`max_offset`; the offset itself when no fling starts.
  static float fling_target(float offset, float velocity, float max_offset);
};

}  // namespace tv::ui
