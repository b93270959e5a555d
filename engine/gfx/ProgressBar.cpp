/*
 * Keeps a value inside a range and draws its share as a fill box over a background box. Changes to
 * the value pass through set_value, which clamps it and emits value_changed only when it differs.
 * Width and percentage text both come from ratio().
 */
#include "engine/gfx/ProgressBar.h"

#include <algorithm>
#include <cmath>

#include "engine/gfx/Canvas.h"

namespace tv::gfx {

namespace {
const StyleBox& own_or_theme(const std::optional<StyleBox>& own, const Control& c, std::string_view item) {
  static const StyleBox kNone{};
  if (own) return *own;
  const StyleBox* themed = c.get_theme_stylebox(item);
  return themed ? *themed : kNone;
}
}  // namespace

ProgressBar::ProgressBar(std::string name) : Control(std::move(name)) {
  set_mouse_filter(MouseFilter::Ignore);
}

const StyleBox& ProgressBar::background_style() const { return own_or_theme(bg_, *this, "background"); }
const StyleBox& ProgressBar::fill_style() const { return own_or_theme(fill_, *this, "fill"); }

std::span<const std::string_view> ProgressBar::theme_types() const {
  static constexpr std::string_view kTypes[] = {"ProgressBar"};
  return kTypes;
}

void ProgressBar::set_range(double min, double max) {
  // Written as a negation so that a NaN max also collapses the range: 10..5 becomes 10..10.
  if (!(max > min)) max = min;
  min_ = min;
  max_ = max;
  // Clamps the old value into the new range and may emit: 80 under a new 0..50 becomes 50.
  set_value(value_);
}

void ProgressBar::set_value(double v) {
  // clamp would let a NaN through, so non-finite input is dropped first.
  if (!std::isfinite(v)) return;
  v = std::clamp(v, min_, max_);
  if (v == value_) return;
  value_ = v;
  value_changed.emit(v);
}

// An empty range gives 0 rather than a division by zero.
double ProgressBar::ratio() const { return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0; }

Vec2 ProgressBar::get_minimum_size() const {
  Vec2 m = style_minimum_size(background_style());
  return {m.x, std::max(m.y, show_percentage_ ? 32.f : 8.f)};
}

void ProgressBar::draw(Canvas& canvas) {
  canvas.draw_style_box(background_style(), {{}, size()});
  // Whole pixels keep the fill's edge sharp; a width rounding to 0 draws no fill box.
  float w = float(std::round(size().x * ratio()));
  if (w > 0) canvas.draw_style_box(fill_style(), {0, 0, w, size().y});
  if (show_percentage_) {
    TextParams p;
    p.text = std::to_string(int(std::lround(ratio() * 100))) + "%";
    // The text takes 70% of the bar's height within 12..40: a 40 high bar gives 28.
    p.font_size = int(std::clamp(size().y * 0.7f, 12.f, 40.f));
    p.role = FontRole::SansBold;
    p.wrap = false;
    TextLayout l(p);
    Vec2 s = l.size();
    canvas.draw_text(l, {std::floor((size().x - s.x) / 2), std::floor((size().y - s.y) / 2)},
                     Color::hex(0xE6C994));
  }
}

std::optional<PropertyValue> ProgressBar::get_property(ControlProperty p) const {
  if (p == ControlProperty::Value) return PropertyValue{float(value_)};
  return Control::get_property(p);
}

bool ProgressBar::set_property(ControlProperty p, const PropertyValue& v) {
  if (p == ControlProperty::Value) {
    const float* f = std::get_if<float>(&v);
    // The value property takes a float only; another type is refused and changes nothing.
    if (!f) return false;
    set_value(*f);
    return true;
  }
  return Control::set_property(p, v);
}

}  // namespace tv::gfx
