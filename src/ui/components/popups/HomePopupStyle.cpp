/*
 * Supplies the boxes and button looks shared by popups: the style functions return fresh values
 * that a caller may alter, and the apply functions write a look straight onto a button and ignore
 * a null one. The flat boxes come from two bases, inner_card for cards and rows and plain for
 * buttons, badges and bars, so a change to a base reaches each style built on it.
 */
#include "ui/components/popups/HomePopupStyle.h"

#include "engine/gfx/Button.h"
#include "ui/components/kit/ButtonLook.h"

namespace tv::ui {
namespace {

using gfx::ButtonState;
using gfx::Color;
using gfx::StyleBoxFlat;

constexpr Color WHITE{1, 1, 1, 1};

// Margins arrive in the kit's order (left, right, top, bottom).
void set_lrtb(std::array<float, 4>& m, float left, float right, float top, float bottom) {
  m[int(gfx::Side::Left)] = left;
  m[int(gfx::Side::Right)] = right;
  m[int(gfx::Side::Top)] = top;
  m[int(gfx::Side::Bottom)] = bottom;
}

// Content margins are zeroed, so a style that holds text has to add its own, as badge_style does.
StyleBoxFlat plain(Color fill, Color border, float border_width, float radius) {
  StyleBoxFlat box;
  box.bg_color = fill;
  box.border_color = border;
  box.set_border_width_all(border_width);
  box.set_corner_radius_all(radius);
  box.set_content_margin_all(0);
  return box;
}

}  // namespace

gfx::StyleBox HomePopupStyle::dialog_panel(float content_margin) {
  return UIStyle::texture_stylebox(DIALOG_BACKGROUND_TEXTURE, 44.f, content_margin);
}

gfx::StyleBox HomePopupStyle::parchment_panel(float content_margin) {
  gfx::StyleBox box = UIStyle::texture_stylebox(PARCHMENT_TEXTURE, 30.f, content_margin);
  // The tint applies only when the result is a texture box; another kind of box is returned as it
  // came.
  if (auto* tex = std::get_if<gfx::StyleBoxTexture>(&box)) tex->modulate = PARCHMENT_TINT;
  return box;
}

StyleBoxFlat HomePopupStyle::inner_card(bool highlighted) {
  // Highlighting changes this one colour; size, corners and shadow stay equal, so toggling it does
  // not move the content.
  StyleBoxFlat box = UIStyle::parchment_style(highlighted ? UIStyle::COLOR_GRAIN_GOLD : Color::hex(0x8A6339),
                                              Color::hex(0xE8CFA0));
  box.set_corner_radius_all(6);
  box.set_border_width_all(2);
  box.shadow_size = 3;
  box.shadow_offset = {0, 2};
  box.shadow_color = UIStyle::COLOR_SHADOW;
  return box;
}

StyleBoxFlat HomePopupStyle::soft_row() {
  StyleBoxFlat box = inner_card(false);
  box.bg_color = {0.78f, 0.61f, 0.36f, 0.16f};
  box.border_color = {0.45f, 0.31f, 0.18f, 0.42f};
  box.set_border_width_all(1);
  box.shadow_size = 0;
  return box;
}

// Only the two colours differ from inner_card, so both kinds line up in one column.
StyleBoxFlat HomePopupStyle::warning_card() {
  StyleBoxFlat box = inner_card(false);
  box.bg_color = Color::hex(0xE7C58D);
  box.border_color = Color::hex(0x9A3424);
  return box;
}

// States other than "hover" and "pressed" get the base fill.
StyleBoxFlat HomePopupStyle::close_button_style(std::string_view state) {
  Color fill = Color::hex(0x3B291D);
  if (state == "hover") fill = UIStyle::lightened(fill, 0.08f);
  if (state == "pressed") fill = UIStyle::darkened(fill, 0.1f);
  // On the 92 px button a radius of 40 leaves 12 px of straight edge per side (92 - 2 × 40), close
  // to a circle.
  StyleBoxFlat box = plain(fill, Color::hex(0xB68A48), 4, 40);
  box.shadow_color = {0.05f, 0.03f, 0.01f, 0.6f};
  box.shadow_size = 6;
  box.shadow_offset = {0, 3};
  return box;
}

// An unknown or empty status keeps the red fill, the same as an alert.
StyleBoxFlat HomePopupStyle::badge_style(std::string_view status) {
  Color fill = Color::hex(0x8E281C);
  if (status == "warning") fill = Color::hex(0x8F560B);
  if (status == "positive") fill = Color::hex(0x4F7138);
  StyleBoxFlat box = plain(fill, Color::hex(0x7B3F1E), 2, 5);
  set_lrtb(box.content_margin, 14, 14, 7, 7);
  return box;
}

StyleBoxFlat HomePopupStyle::progress_track() {
  return plain(Color::hex(0xD8BD8D), Color::hex(0x8A6339), 1, 2);
}

// The border width is 0, so the border colour has no visible part; the 2 px corners match the
// track's.
StyleBoxFlat HomePopupStyle::progress_fill() {
  return plain(Color::hex(0xA52818), Color::hex(0xA52818), 0, 2);
}

void HomePopupStyle::apply_close_button(gfx::Button* button) {
  if (button == nullptr) return;
  button->set_custom_minimum_size({92, 92});
  ButtonLook::of(close_button_style("normal"))
      .hover(close_button_style("hover"))
      .pressed(close_button_style("pressed"))
      .text(Color::hex(0xF2D79E))
      .hover_text(WHITE)
      .apply(button);
  button->set_font(UIStyle::sans_bold_font(), 42);
  button->set_tooltip_text("关闭");
}

// One box is given for the look, and hover is set through the text alone: red turns to white,
// yellow stays ink.
void HomePopupStyle::apply_stamp_button(gfx::Button* button, bool red, int font_size) {
  if (button == nullptr) return;
  ButtonLook::of(UIStyle::popup_button_style(red ? "red" : "yellow"))
      .text(red ? Color::hex(0xF7E7C4) : UIStyle::COLOR_INK)
      .hover_text(red ? WHITE : UIStyle::COLOR_INK)
      .apply(button);
  button->set_font(UIStyle::brush_title_font(), font_size);
}

void HomePopupStyle::apply_labor_action_button(gfx::Button* button, bool available) {
  if (button == nullptr) return;
  if (available) {
    ButtonLook::of(UIStyle::stamp_btn_style("build_upgrade"))
        .hover(UIStyle::stamp_btn_style("build_upgrade_hover"))
        .pressed(UIStyle::stamp_btn_style("build_upgrade_pressed"))
        .text(WHITE)
        .apply(button);
    return;
  }
  // Only the disabled look is written here. The button is not disabled by this call, so the caller
  // has to do that for the look to show.
  button->set_style(ButtonState::Disabled, UIStyle::stamp_btn_style("build_tech"));
  button->set_font_color(ButtonState::Disabled, Color::hex(0xF0DFC0));
}

}  // namespace tv::ui
