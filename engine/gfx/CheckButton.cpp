/*
 * Extends a toggle-mode button with a switch painted at its right edge; the minimum size reserves
 * the room that draw() then uses, so the two must change together.
 */
#include "engine/gfx/CheckButton.h"

#include <algorithm>
#include <cmath>

#include "engine/gfx/Canvas.h"

namespace tv::gfx {
namespace {
constexpr float kSwitchW = 72, kSwitchH = 40;
}

CheckButton::CheckButton(std::string text, std::string name) : Button(std::move(text), std::move(name)) {
  set_toggle_mode(true);
  set_text_align(HAlign::Left);
}

std::span<const std::string_view> CheckButton::theme_types() const {
  // Static storage keeps the returned span valid after the call.
  static constexpr std::string_view kTypes[] = {"CheckButton", "Button"};
  return kTypes;
}

Vec2 CheckButton::get_minimum_size() const {
  Vec2 m = Button::get_minimum_size();
  // Of the 16, draw() leaves 8 right of the switch; the rest separates it from the button's own
  // minimum width.
  return {m.x + kSwitchW + 16, std::max(m.y, kSwitchH + 8)};
}

void CheckButton::draw(Canvas& canvas) {
  // Text as a plain button without a pressed look, then the switch.
  const TextLayout& l = layout();
  Rect2 content = style_content_rect(style(ButtonState::Normal), {{}, size()});
  Color c = font_color(disabled() ? ButtonState::Disabled : ButtonState::Normal);
  canvas.draw_text(l, {content.pos.x, std::floor((size().y - l.size().y) / 2)}, c);
  float x = size().x - kSwitchW - 8, y = std::floor((size().y - kSwitchH) / 2);
  StyleBoxFlat track;
  track.bg_color = button_pressed() ? Color::hex(0x35572C) : Color::hex(0x8C6F4F);
  track.set_corner_radius_all(kSwitchH / 2);
  if (disabled()) track.bg_color = track.bg_color.with_alpha(0.5f);
  canvas.draw_style_box(track, {x, y, kSwitchW, kSwitchH});
  // The knob centre sits half the height in from either end: with x = 0, 20 when off and 52 when
  // on.
  float knob_x = button_pressed() ? x + kSwitchW - kSwitchH / 2 : x + kSwitchH / 2;
  canvas.draw_circle({knob_x, y + kSwitchH / 2}, kSwitchH / 2 - 4, Color::hex(0xE6C994));
}

}  // namespace tv::gfx
