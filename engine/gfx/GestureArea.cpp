/*
 * Turns raw pointer events into gesture signals by following at most one press in tracking_.
 * Events arrive through _gui_input and _intercept_pointer, and both feed observe(). A press opens
 * the record, motion may mark it dragged, and a release clears it and picks the signals, while
 * _process adds up the held time for long presses.
 */
#include "engine/gfx/GestureArea.h"

#include <cmath>

namespace tv::gfx {

GestureArea::GestureArea(std::string name) : Control(std::move(name)) { set_mouse_filter(MouseFilter::Pass); }

void GestureArea::cancel() { tracking_.reset(); }

void GestureArea::_gui_input(const InputEvent& e) { observe(e); }

bool GestureArea::_intercept_pointer(const InputEvent& e) {
  observe(e);
  return false;
}

bool GestureArea::is_swipe(Vec2 d) const {
  // With the defaults (86 and 1.3), a movement of (100, 70) is a swipe because 100 > 91, but (100,
  // 80) is not because 100 < 104.
  float ax = std::fabs(d.x), ay = std::fabs(d.y);
  return (ax >= swipe_distance_ && ax > swipe_ratio_ * ay) ||
         (ay >= swipe_distance_ && ay > swipe_ratio_ * ax);
}

void GestureArea::observe(const InputEvent& e) {
  if (!e.is_pointer() || e.type == InputType::MouseWheel) return;
  const Vec2 at = global_transform().apply(e.position);
  Seen seen{e.type, e.pressed, e.finger, e.timestamp_ms, at};
  if (last_seen_ == seen) return;
  last_seen_ = seen;
  const int pointer = e.is_touch() ? e.finger : -1;
  const Vec2 local = e.position;

  if (e.is_pointer_press()) {
    if (tracking_) return;  // one pointer at a time
    tracking_ = Press{pointer, at};
    return;
  }
  if (!tracking_ || tracking_->pointer != pointer) return;
  Press& p = *tracking_;
  const Vec2 moved = at - p.start;

  if (e.is_pointer_motion()) {
    if (!p.dragged && moved.length() > drag_threshold_) {
      p.dragged = true;
      drag_started.emit(local);
    }
    if (p.dragged) dragged.emit(local, moved);
    return;
  }
  if (!e.is_pointer_release()) return;
  // Copied and cleared before any signal goes out, so handlers already see is_pressed() as false.
  const Press done = p;
  tracking_.reset();
  const bool far = done.dragged || moved.length() > drag_threshold_;
  if (!far) {
    if (!done.long_fired) tapped.emit(local);
    return;
  }
  if (!done.dragged) drag_started.emit(local);  // a jump with no moves between
  if (is_swipe(moved)) swiped.emit(moved);
  drag_ended.emit(local);
}

void GestureArea::_process(double delta) {
  if (!tracking_ || long_press_time_ <= 0) return;
  Press& p = *tracking_;
  if (p.dragged || p.long_fired) return;
  p.held += delta;
  // The tiny slack absorbs rounding error in the summed frame times.
  if (p.held + 1e-9 < long_press_time_) return;
  p.long_fired = true;
  long_pressed.emit(to_local(p.start));
}

}  // namespace tv::gfx
