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
  for (int i = 0; i < 4; ++i) {
    StyleBoxEmpty e;
    e.content_margin = {8, 8, 8, 8};
    set_style(ButtonState(i), e);
  }
  Color ink = Color::hex(0x1A140F);
  for (int i = 0; i < 3; ++i) set_font_color(ButtonState(i), ink);
  set_font_color(ButtonState::Disabled, ink.with_alpha(0.5f));
  set_font(FontRole::SansRegular, 28);
}

Vec2 CheckButton::get_minimum_size() const {
  Vec2 m = Button::get_minimum_size();
  return {m.x + kSwitchW + 16, std::max(m.y, kSwitchH + 8)};
}

void CheckButton::draw(Canvas& canvas) {
  // Text as a plain button without a pressed look, then the switch.
  const TextLayout& l = layout();
  Rect2 content = style_content_rect(style(ButtonState::Normal), {{}, size()});
  Color c = disabled() ? Color::hex(0x1A140F).with_alpha(0.5f) : Color::hex(0x1A140F);
  canvas.draw_text(l, {content.pos.x, std::floor((size().y - l.size().y) / 2)}, c);
  float x = size().x - kSwitchW - 8, y = std::floor((size().y - kSwitchH) / 2);
  StyleBoxFlat track;
  track.bg_color = button_pressed() ? Color::hex(0x35572C) : Color::hex(0x8C6F4F);
  track.set_corner_radius_all(kSwitchH / 2);
  if (disabled()) track.bg_color = track.bg_color.with_alpha(0.5f);
  canvas.draw_style_box(track, {x, y, kSwitchW, kSwitchH});
  float knob_x = button_pressed() ? x + kSwitchW - kSwitchH / 2 : x + kSwitchH / 2;
  canvas.draw_circle({knob_x, y + kSwitchH / 2}, kSwitchH / 2 - 4, Color::hex(0xE6C994));
}

}  // namespace tv::gfx
