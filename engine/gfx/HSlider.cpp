/*
 * Maps a pointer position to a stepped value and draws the track, fill and grabber from that
 * value. Input goes through set_from_x() to set_value(), the one place that snaps, clamps and
 * emits value_changed, and changes by range or property take the same route.
 */
#include "engine/gfx/HSlider.h"

#include <algorithm>
#include <cmath>

#include "engine/gfx/Canvas.h"

namespace tv::gfx {
namespace {
constexpr float kGrabber = 16.f;  // grabber radius; the track runs between its centres
}

HSlider::HSlider(std::string name) : Control(std::move(name)) { set_focus_mode(FocusMode::All); }

void HSlider::set_range(double min, double max) {
  // Written as a negation so that a NaN max also collapses the range to min.
  if (!(max > min)) max = min;
  min_ = min;
  max_ = max;
  // Reapplied so the old value fits the new range; this may emit value_changed.
  set_value(value_);
}

void HSlider::set_value(double v) {
  if (!std::isfinite(v)) return;
  // Steps count from min_, not from zero. Clamping comes after snapping because rounding can
  // overshoot: in 0..100 with step 40, 100 snaps to 120 and is brought back to 100.
  if (step_ > 0) v = min_ + std::round((v - min_) / step_) * step_;
  v = std::clamp(v, min_, max_);
  if (v == value_) return;
  value_ = v;
  value_changed.emit(v);
}

double HSlider::ratio() const { return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0; }

void HSlider::set_from_x(float x) {
  // At a width of 232 the track is 200 long, so x = 66 gives 0.25. The floor of 1 avoids dividing
  // by zero on a narrow control.
  float track = std::max(1.f, size().x - 2 * kGrabber);
  double r = std::clamp((x - kGrabber) / track, 0.f, 1.f);
  set_value(min_ + r * (max_ - min_));
}

void HSlider::_gui_input(const InputEvent& e) {
  if (e.is_pointer_press()) {
    dragging_ = true;
    set_from_x(e.position.x);
    accept_event();
  } else if (e.is_pointer_motion() && dragging_) {
    set_from_x(e.position.x);
    accept_event();
  } else if (e.is_pointer_release() && dragging_) {
    // Cleared first, so value_changed handlers for the final position see is_dragging() as false.
    dragging_ = false;
    set_from_x(e.position.x);
    accept_event();
    drag_ended.emit();
  }
}

void HSlider::draw(Canvas& canvas) {
  float cy = size().y / 2;
  float x0 = kGrabber, x1 = size().x - kGrabber;
  StyleBoxFlat track;
  track.bg_color = Color::hex(0x453322);
  track.set_corner_radius_all(4);
  canvas.draw_style_box(track, {x0, cy - 4, x1 - x0, 8});
  float gx = x0 + float(ratio()) * (x1 - x0);
  StyleBoxFlat fill = track;
  fill.bg_color = Color::hex(0xC83A2E);
  if (gx > x0) canvas.draw_style_box(fill, {x0, cy - 4, gx - x0, 8});
  canvas.draw_circle({gx, cy}, kGrabber, Color::hex(0xE6C994));
  canvas.draw_arc({gx, cy}, kGrabber - 1.5f, 0, 6.2831853f, Color::hex(0x553A28), 3);
}

std::optional<PropertyValue> HSlider::get_property(ControlProperty p) const {
  if (p == ControlProperty::Value) return PropertyValue{float(value_)};
  return Control::get_property(p);
}

bool HSlider::set_property(ControlProperty p, const PropertyValue& v) {
  if (p == ControlProperty::Value) {
    const float* f = std::get_if<float>(&v);
    if (!f) return false;
    set_value(*f);
    return true;
  }
  return Control::set_property(p, v);
}

}  // namespace tv::gfx
