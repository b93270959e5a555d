/*
 * Scrolls one content child by placing it at the negated offset. Dragging, wheel, fling and
 * property changes all go through apply_scroll, which clamps to max_scroll. A press seen by
 * _intercept_pointer or _gui_input starts tracking, and travel past the threshold makes it a drag.
 * drag_to then measures the speed, end_press decides whether it becomes a fling, and _process
 * advances that fling each frame.
 */
#include "engine/gfx/ScrollContainer.h"

#include <algorithm>
#include <cmath>

#include "engine/gfx/Canvas.h"

namespace tv::gfx {
namespace {

constexpr float kWheelStep = 80.f;
// Fling speed decays by this factor per second; below kMinSpeed it stops.
constexpr float kFlingDecay = 4.f;
constexpr float kMinSpeed = 20.f;
constexpr float kMaxSpeed = 6000.f;

Vec2 clamp_vec(Vec2 v, Vec2 lo, Vec2 hi) {
  return {std::clamp(v.x, lo.x, hi.x), std::clamp(v.y, lo.y, hi.y)};
}

}  // namespace

ScrollContainer::ScrollContainer(std::string name) : Container(std::move(name)) {
  set_clip_contents(true);
  set_mouse_filter(MouseFilter::Stop);
}

void ScrollContainer::set_vertical_enabled(bool on) {
  vertical_ = on;
  queue_layout();
}

void ScrollContainer::set_horizontal_enabled(bool on) {
  horizontal_ = on;
  queue_layout();
}

Control* ScrollContainer::content() const {
  // The first child that is a Control counts as the content; other nodes before it are skipped.
  for (Node* n : get_children())
    if (auto* c = dynamic_cast<Control*>(n)) return c;
  return nullptr;
}

Vec2 ScrollContainer::get_minimum_size() const {
  // Scrolling axes need no room; the others need the content's.
  Control* c = content();
  if (!c || !c->is_visible()) return {};
  Vec2 m = c->get_combined_minimum_size();
  return {horizontal_ ? 0.f : m.x, vertical_ ? 0.f : m.y};
}

Vec2 ScrollContainer::max_scroll() const {
  Control* c = content();
  if (!c) return {};
  // A view 400 high over content 1000 high scrolls up to 600. Content smaller than the view gives
  // 0, not a negative range.
  return {horizontal_ ? std::max(0.f, c->size().x - size().x) : 0.f,
          vertical_ ? std::max(0.f, c->size().y - size().y) : 0.f};
}

void ScrollContainer::sort_children() {
  Control* c = content();
  if (!c || !c->is_visible()) return;
  Vec2 m = c->get_combined_minimum_size();
  // On a scrolling axis the content gets its minimum size but at least fills the view; on a
  // disabled axis it gets exactly the view's size.
  Vec2 s{horizontal_ ? std::max(m.x, size().x) : size().x, vertical_ ? std::max(m.y, size().y) : size().y};
  c->set_size(s);
  // Must follow set_size, since max_scroll reads the content's size. If the content shrank, an
  // offset of 700 with a range of 600 is pulled back to 600.
  scroll_ = clamp_vec(scroll_, {}, max_scroll());
  c->set_position({-std::round(scroll_.x), -std::round(scroll_.y)});
}

void ScrollContainer::apply_scroll(Vec2 offset) {
  Vec2 old = scroll_;
  scroll_ = clamp_vec(offset, {}, max_scroll());
  // Only the position is rounded. scroll_ keeps its fraction, so slow movement still adds up over
  // several small steps.
  if (Control* c = content()) c->set_position({-std::round(scroll_.x), -std::round(scroll_.y)});
  (void)old;
}

void ScrollContainer::set_scroll(Vec2 offset) {
  flinging_ = false;
  apply_scroll(offset);
}

void ScrollContainer::ensure_control_visible(Control* target) {
  Control* c = content();
  if (!c || !target || !c->is_ancestor_of(target)) return;
  // Rect of the target in content coordinates.
  Vec2 p = target->position();
  // Adds up the parents' positions but stops before the content, whose own position is the scroll
  // offset and would distort the result.
  for (Control* a = target->parent_control(); a && a != c; a = a->parent_control()) p += a->position();
  Vec2 s = scroll_;
  Vec2 end = p + target->size();
  // Moves only if an edge is outside the view. With a view 400 high at offset 0, a target from 500
  // to 560 gives 560 - 400 = 160.
  if (vertical_) {
    if (p.y < s.y)
      s.y = p.y;
    else if (end.y > s.y + size().y)
      s.y = end.y - size().y;
  }
  if (horizontal_) {
    if (p.x < s.x)
      s.x = p.x;
    else if (end.x > s.x + size().x)
      s.x = end.x - size().x;
  }
  set_scroll(s);
}

void ScrollContainer::begin_press(const InputEvent& e) {
  tracking_ = true;
  dragging_ = false;
  flinging_ = false;
  press_pos_ = last_pos_ = e.position;
  last_time_ = e.timestamp_ms;
  velocity_ = {};
}

void ScrollContainer::drag_to(const InputEvent& e) {
  Vec2 delta = (e.position - last_pos_) * axis_mask();
  // Equal or backward timestamps fall back to one 60 Hz frame, which avoids dividing by zero and
  // wrapping the unsigned difference.
  double dt = e.timestamp_ms > last_time_ ? (e.timestamp_ms - last_time_) / 1000.0 : 1.0 / 60.0;
  // Negated because the offset grows as the pointer moves up or left. Moving 10 up in 10 ms gives
  // +1000 per second, and from rest the smoothed speed becomes 700.
  Vec2 v = delta * float(-1.0 / dt);
  // Smooth the speed over the last few moves.
  velocity_ = velocity_ * 0.3f + v * 0.7f;
  last_pos_ = e.position;
  last_time_ = e.timestamp_ms;
  apply_scroll(scroll_ - delta);
}

void ScrollContainer::end_press(const InputEvent& e) {
  (void)e;
  tracking_ = false;
  // A press that never became a drag ends here, without a fling or scroll_ended.
  if (!dragging_) return;
  dragging_ = false;
  float speed = velocity_.length();
  // Scales both axes alike, so the cap keeps the direction.
  if (speed > kMaxSpeed) velocity_ = velocity_ * (kMaxSpeed / speed);
  // A fling needs a speed of 120 to start but runs on until it drops below 20. A slower release
  // ends the scroll at once.
  flinging_ = velocity_.length() >= kMinSpeed * 6;
  if (!flinging_) scroll_ended.emit();
}

bool ScrollContainer::_intercept_pointer(const InputEvent& e) {
  if (e.is_pointer_press()) {
    begin_press(e);
    return false;
  }
  if (e.is_pointer_release()) {
    tracking_ = false;
    return false;
  }
  if (e.is_pointer_motion() && tracking_ && !dragging_) {
    // Content that fits has nothing to scroll: leave the press to the child.
    Vec2 range = max_scroll();
    if (range.x <= 0 && range.y <= 0) return false;
    // Travel along a disabled axis is masked to zero, so a sideways move over a vertical-only
    // container never starts a drag.
    Vec2 moved = (e.position - press_pos_) * axis_mask();
    if (moved.length() > threshold_) {
      dragging_ = true;
      last_pos_ = e.position - e.relative;  // the move that crossed counts
      scroll_started.emit();
      return true;
    }
  }
  return false;
}

void ScrollContainer::_gui_input(const InputEvent& e) {
  if (e.type == InputType::MouseWheel) {
    Vec2 before = scroll_;
    // With one axis enabled, the wheel's y moves that axis, even the horizontal one. With both
    // enabled, wheel x drives the horizontal offset.
    Vec2 step = vertical_ ? Vec2{0, -e.wheel.y * kWheelStep} : Vec2{-e.wheel.y * kWheelStep, 0};
    if (horizontal_ && vertical_) step.x = -e.wheel.x * kWheelStep;
    set_scroll(scroll_ + step);
    // Accepted only if the offset changed, so a wheel turn at the end of the range stays
    // unaccepted.
    if (!(before == scroll_)) accept_event();
    return;
  }
  if (e.is_pointer_press()) {
    begin_press(e);
    accept_event();
  } else if (e.is_pointer_motion() && tracking_) {
    if (!dragging_) {
      Vec2 moved = (e.position - press_pos_) * axis_mask();
      if (moved.length() <= threshold_) return;
      dragging_ = true;
      // Sets the starting point one event back, so the content does not jump by the whole
      // threshold. For a press at 100 and a crossing move to 112 with a relative step of 5,
      // drag_to moves the content by 5, not 12.
      last_pos_ = e.position - e.relative;
      scroll_started.emit();
    }
    drag_to(e);
    accept_event();
  } else if (e.is_pointer_release() && tracking_) {
    end_press(e);
    accept_event();
  }
}

void ScrollContainer::step_fling(double dt) {
  if (!flinging_) return;
  Vec2 before = scroll_;
  // Uses apply_scroll because set_scroll would clear flinging_ and end the fling on its first
  // step.
  apply_scroll(scroll_ + velocity_ * float(dt));
  // The exponential makes the slowdown independent of frame rate: 60 steps of 1/60 s multiply to
  // the same factor as one step of 1 s, about 0.018.
  velocity_ = velocity_ * float(std::exp(-kFlingDecay * dt));
  // An unchanged offset means the clamp held it at the edge of the range, so the fling ends there
  // even while still fast.
  if (velocity_.length() < kMinSpeed || before == scroll_) {
    flinging_ = false;
    velocity_ = {};
    scroll_ended.emit();
  }
}

void ScrollContainer::_process(double delta) { step_fling(delta); }

void ScrollContainer::draw_over_children(Canvas& canvas) {
  if (!show_bars_) return;
  Control* c = content();
  if (!c) return;
  Color bar{0.1f, 0.08f, 0.06f, 0.35f};
  if (vertical_ && c->size().y > size().y + 0.5f) {
    // The bar's length is the visible share of the view. A view of 400 over content of 1000 gives
    // 160, and at offset 300 of 600 the bar sits halfway along the remaining 240, at 120. The
    // minimum of 24 keeps it visible for very long content.
    float h = std::max(24.f, size().y * size().y / c->size().y);
    float y = (size().y - h) * (max_scroll().y > 0 ? scroll_.y / max_scroll().y : 0.f);
    canvas.draw_style_box(
        [&] {
          StyleBoxFlat b;
          b.bg_color = bar;
          b.set_corner_radius_all(3);
          return b;
        }(),
        {size().x - 8, y, 6, h});
  }
  if (horizontal_ && c->size().x > size().x + 0.5f) {
    float w = std::max(24.f, size().x * size().x / c->size().x);
    float x = (size().x - w) * (max_scroll().x > 0 ? scroll_.x / max_scroll().x : 0.f);
    canvas.draw_rect({x, size().y - 8, w, 6}, bar);
  }
}

std::optional<PropertyValue> ScrollContainer::get_property(ControlProperty p) const {
  if (p == ControlProperty::ScrollOffset) return PropertyValue{scroll_};
  return Container::get_property(p);
}

bool ScrollContainer::set_property(ControlProperty p, const PropertyValue& v) {
  if (p == ControlProperty::ScrollOffset) {
    const Vec2* s = std::get_if<Vec2>(&v);
    if (!s) return false;
    // Unlike set_scroll, this leaves a running fling going. A value of another type is refused
    // with false and changes nothing.
    apply_scroll(*s);
    return true;
  }
  return Container::set_property(p, v);
}

}  // namespace tv::gfx
