/*
 * Shows text through a TextLayout that is built on demand and cached. Setters that affect the
 * layout go through changed(), which drops the cache and reports a new minimum size, while
 * colours, decoration and vertical alignment are read when needed and leave it alone. Measuring,
 * drawing and drawn_text() all start from text_layout(), which also rebuilds when the width, font
 * role or scaled font size no longer matches the cached one.
 */
#include "engine/gfx/Label.h"

#include <algorithm>
#include <cmath>

#include "engine/gfx/RichText.h"

namespace tv::gfx {

Label::Label(std::string text, std::string name) : Control(std::move(name)) {
  params_.text = std::move(text);
  params_.wrap = false;
  set_mouse_filter(MouseFilter::Ignore);
}

void Label::changed() {
  layout_.reset();
  notify_minimum_size_changed();
}

std::string Label::visible_text() const {
  return params_.rich ? strip_rich_tags(params_.text) : params_.text;
}

void Label::set_text(std::string text) {
  // Setting the same text again, as a per-frame update may do, costs no new layout.
  if (text == params_.text) return;
  params_.text = std::move(text);
  changed();
}

void Label::set_font(FontRole role, int size) {
  role_ = role;
  size_ = std::max(1, size);
  changed();
}

void Label::set_font_role(FontRole role) {
  role_ = role;
  changed();
}

void Label::set_font_size(int size) {
  size_ = std::max(1, size);
  changed();
}

std::span<const std::string_view> Label::theme_types() const {
  static constexpr std::string_view kTypes[] = {"Label"};
  return kTypes;
}

// The label's own size wins, then the theme's, then 28. Scaling is applied afterwards in
// font_size(), so it affects all three.
int Label::base_font_size() const { return size_ ? *size_ : get_theme_font_size().value_or(28); }

int Label::font_size() const { return scaled_font_size(base_font_size()); }

FontRole Label::font_role() const {
  return role_ ? *role_ : get_theme_font().value_or(FontRole::SansRegular);
}

Color Label::color() const {
  return color_ ? *color_ : get_theme_color("font_color").value_or(Color{0, 0, 0, 1});
}

void Label::set_outline(float size, Color color) {
  // Decoration is handed over at draw time, so the cached layout stays valid.
  deco_.outline_size = size;
  deco_.outline_color = color;
}

void Label::set_shadow(Color color, Vec2 offset) {
  deco_.shadow_color = color;
  deco_.shadow_offset = offset;
}

void Label::set_h_align(HAlign a) {
  params_.align = a;
  changed();
}

void Label::set_v_align(VAlign a) { v_align_ = a; }

void Label::set_autowrap(bool on) {
  params_.wrap = on;
  changed();
}

void Label::set_max_lines(int n) {
  params_.max_lines = std::max(0, n);
  changed();
}

void Label::set_ellipsis(bool on) {
  params_.ellipsis = on;
  changed();
}

void Label::set_line_spacing(float px) {
  params_.line_spacing = px;
  changed();
}

void Label::set_clip_text(bool on) {
  clip_text_ = on;
  changed();
}

void Label::set_rich(bool on) {
  params_.rich = on;
  changed();
}

void Label::set_visible_ratio(float ratio) {
  visible_ratio_ = std::clamp(ratio, 0.f, 1.f);
  // Applied to the existing layout, so a text reveal needs no rebuild; text_layout() reapplies the
  // stored ratio to later layouts.
  if (layout_) layout_->set_visible_ratio(visible_ratio_);
}

const TextLayout& Label::text_layout() const {
  // Wrapped, aligned or cut text depends on the width; plain text does not.
  bool width_matters = params_.wrap || params_.align != HAlign::Left || params_.ellipsis || clip_text_;
  // Plain text uses 0, so resizing the label does not rebuild its layout.
  float width = width_matters ? size().x : 0.f;
  // The theme (or its font scaling) may have changed since the last layout.
  const FontRole role = font_role();
  const int px = font_size();
  // Width changes up to half a pixel are ignored: 200 to 200.4 keeps the layout, 200 to 201
  // rebuilds it.
  if (!layout_ || std::fabs(width - layout_width_) > 0.5f || role != layout_role_ || px != layout_size_) {
    TextParams p = params_;
    p.role = role;
    p.font_size = px;
    // Kept at 1 or more while the label has no size yet, so it stays distinct from the 0 passed
    // for plain text.
    p.max_width = width_matters ? std::max(1.f, width) : 0.f;
    // Replaces the previous layout, so a reference returned earlier must not be held across a
    // rebuild.
    layout_.emplace(p);
    layout_->set_visible_ratio(visible_ratio_);
    layout_width_ = width;
    layout_role_ = role;
    layout_size_ = px;
  }
  return *layout_;
}

Vec2 Label::get_minimum_size() const {
  const TextLayout& l = text_layout();
  // For wrapped text this height belongs to the current width, so it can change when the label is
  // resized.
  Vec2 s = l.size();
  float line_h = l.font() ? l.font()->line_height() : float(font_size());
  if (params_.wrap || clip_text_ || params_.ellipsis) s.x = 0;  // any width will do
  if (clip_text_) s.y = std::min(s.y, line_h);
  // An empty label still keeps the height of one line, so filling it in later does not make a
  // one-line label jump.
  if (params_.text.empty()) s.y = std::max(s.y, line_h);
  return {std::ceil(s.x), std::ceil(s.y)};
}

float Label::text_top() const {
  const float h = text_layout().size().y;
  // Text 20 high in a label 50 high starts at 15. Text taller than the label gives a negative top
  // and spills evenly at both ends, give or take the rounding.
  if (v_align_ == VAlign::Center) return std::floor((size().y - h) / 2);
  if (v_align_ == VAlign::Bottom) return size().y - h;
  return 0;
}

std::optional<Control::DrawnText> Label::drawn_text() const {
  const TextLayout& l = text_layout();
  if (l.glyphs().empty()) return std::nullopt;
  float left = 0, right = 0;
  bool first = true;
  for (const TextLine& line : l.lines()) {
    // Lines without glyphs have no visible extent and must not widen the rectangle.
    if (line.glyph_end <= line.glyph_begin) continue;
    // The first line with glyphs sets both edges, as starting from 0 would stretch centred text to
    // the left border. Lines spanning 30..70 and 20..80 give 20..80.
    left = first ? line.x : std::min(left, line.x);
    right = first ? line.x + line.width : std::max(right, line.x + line.width);
    first = false;
  }
  if (first) return std::nullopt;
  DrawnText out;
  out.rect = {left, text_top(), right - left, l.size().y};
  // Half a pixel of slack: a line that exactly fills its box is not cut.
  const Rect2& r = out.rect;
  const bool spills =
      r.pos.x < -0.5f || r.pos.y < -0.5f || r.end().x > size().x + 0.5f || r.end().y > size().y + 0.5f;
  // Text that spills without clipping is still drawn in full, so it does not count as cut.
  out.cut = l.truncated() || (clip_text_ && spills);
  return out;
}

void Label::draw(Canvas& canvas) {
  const TextLayout& l = text_layout();
  const float y = text_top();
  if (clip_text_) canvas.push_clip_rect({{}, size()});
  TextDrawOptions o = deco_;
  // Looked up on each draw, so a theme colour change shows without a new layout.
  o.color = color();
  canvas.draw_text(l, {0, y}, o);
  if (clip_text_) canvas.pop_clip_rect();
}

std::optional<PropertyValue> Label::get_property(ControlProperty p) const {
  if (p == ControlProperty::VisibleRatio) return PropertyValue{visible_ratio_};
  return Control::get_property(p);
}

bool Label::set_property(ControlProperty p, const PropertyValue& v) {
  if (p == ControlProperty::VisibleRatio) {
    // Only a float is accepted; any other type returns false and leaves the ratio unchanged.
    const float* f = std::get_if<float>(&v);
    if (!f) return false;
    set_visible_ratio(*f);
    return true;
  }
  return Control::set_property(p, v);
}

}  // namespace tv::gfx
