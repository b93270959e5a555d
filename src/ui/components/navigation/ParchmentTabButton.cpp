/*
 * Draws one category tab whose box, text colour and outline all follow the active flag, and
 * reports its id when pressed. Views and set_active change the flag and then call restyle, which
 * rebuilds the boxes and colours that draw later picks by button state. The press handler only
 * emits, so the host has to switch the flags of the tabs itself.
 */
#include "ui/components/navigation/ParchmentTabButton.h"

#include <cmath>

#include "engine/gfx/Canvas.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/KitWidget.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {

using gfx::ButtonState;

ParchmentTabButton::ParchmentTabButton() : KitWidget("", "ParchmentTabButton") {
  set_text_align(gfx::HAlign::Center);
  // The id is read at the moment of the press, so the one from the latest view is sent.
  pressed.connect(this, [this] { tab_selected.emit(tab_id); });
  restyle();
}

void ParchmentTabButton::_on_ready() {
  // Fixes the height at 96 but keeps a minimum width the host may have set before.
  set_custom_minimum_size({custom_minimum_size().x, 96});
  set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  restyle();
}

void ParchmentTabButton::apply_view(const Value& data) {
  if (has(data, "id")) tab_id = get_string(data, "id");
  if (has(data, "title")) set_text(get_string(data, "title"));
  set_tooltip_text(get_string(data, "tooltip"));
  if (has(data, "active")) active = get_bool(data, "active");
  restyle();
}

// Writing the public field directly would skip restyle: the outline, read from it in draw, would
// change while box and text colour stayed old.
void ParchmentTabButton::set_active(bool value) {
  active = value;
  restyle();
}

void ParchmentTabButton::restyle() {
  const gfx::StyleBox normal =
      PaperPanel::picture_or(active ? STORAGE_TAB_ACTIVE_TEXTURE : STORAGE_TAB_INACTIVE_TEXTURE, 14, 14, 8,
                             UIStyle::red_tab_style(active));
  // Hover and pressed are derived from the normal box, so they follow the active state without
  // boxes of their own.
  ButtonLook::of(normal)
      .hover(PaperPanel::reshaped(normal, {.lighten = 0.06f}))
      .pressed(PaperPanel::reshaped(normal, {.lighten = -0.08f}))
      .text(active ? UIStyle::COLOR_CARD_PAPER : UIStyle::COLOR_INK)
      .apply(this);
  set_font(UIStyle::brush_subtitle_font(), 28);
  set_text_align(gfx::HAlign::Center);
}

// The button's own drawing, with the title outlined as the tab's state asks.
void ParchmentTabButton::draw(gfx::Canvas& canvas) {
  const ButtonState st = draw_state();
  const gfx::StyleBox& box = style(st);
  const gfx::Rect2 r{{}, size()};
  canvas.draw_style_box(box, r);
  if (text().empty()) return;
  const gfx::Rect2 content = gfx::style_content_rect(box, r);
  const gfx::Vec2 ts = layout().size();
  gfx::TextDrawOptions o;
  o.color = font_color(st);
  o.outline_size = active ? 1.f : 0.f;
  o.outline_color = active ? UIStyle::COLOR_STAMP_RED : UIStyle::COLOR_CARD_PAPER;
  // Halves are floored to whole pixels: a 61 px title in 100 px of content starts 19 px in. A
  // title wider than the content hangs over on both sides.
  canvas.draw_text(layout(),
                   {content.pos.x + std::floor((content.size.x - ts.x) / 2),
                    content.pos.y + std::floor((content.size.y - ts.y) / 2)},
                   o);
}

}  // namespace tv::ui
