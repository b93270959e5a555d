#include "ui/components/kit/HomePopupStyle.h"

#include "engine/gfx/Button.h"
#include "ui/components/kit/ButtonLook.h"

namespace tv::ui {
namespace {

using gfx::ButtonState;
using gfx::Color;
using gfx::StyleBoxFlat;

constexpr Color WHITE{1, 1, 1, 1};

StyleBoxFlat plain(Color fill, Color border, float border_width, float radius) {
  return PaperPanel::board(
      {.fill = fill, .border = border, .border_width = border_width, .radius = radius, .margin = 0});
}

}  // namespace

gfx::StyleBox HomePopupStyle::dialog_panel(float content_margin) {
  return PaperPanel::dialog(content_margin);
}

gfx::StyleBox HomePopupStyle::parchment_panel(float content_margin) {
  return PaperPanel::tinted(UIStyle::texture_stylebox(PARCHMENT_TEXTURE, 30.f, content_margin),
                            PARCHMENT_TINT, false);
}

StyleBoxFlat HomePopupStyle::inner_card(bool highlighted) { return PaperPanel::inner_card(highlighted); }

StyleBoxFlat HomePopupStyle::soft_row() {
  return PaperPanel::board({.fill = {0.78f, 0.61f, 0.36f, 0.16f},
                            .border = {0.45f, 0.31f, 0.18f, 0.42f},
                            .border_width = 1,
                            .radius = 6,
                            .margin = UIStyle::CARD_PADDING,
                            .shadow = UIStyle::COLOR_SHADOW,
                            .shadow_offset = {0, 2}});
}

StyleBoxFlat HomePopupStyle::warning_card() {
  return std::get<StyleBoxFlat>(PaperPanel::reshaped(
      inner_card(false), {.border = Color::hex(0x9A3424), .fill = Color::hex(0xE7C58D)}));
}

StyleBoxFlat HomePopupStyle::close_button_style(std::string_view state) {
  Color fill = Color::hex(0x3B291D);
  if (state == "hover") fill = UIStyle::lightened(fill, 0.08f);
  if (state == "pressed") fill = UIStyle::darkened(fill, 0.1f);
  return PaperPanel::board({.fill = fill,
                            .border = Color::hex(0xB68A48),
                            .border_width = 4,
                            .radius = 40,
                            .margin = 0,
                            .shadow_size = 6,
                            .shadow = {0.05f, 0.03f, 0.01f, 0.6f},
                            .shadow_offset = {0, 3}});
}

StyleBoxFlat HomePopupStyle::badge_style(std::string_view status) {
  Color fill = Color::hex(0x8E281C);
  if (status == "warning") fill = Color::hex(0x8F560B);
  if (status == "positive") fill = Color::hex(0x4F7138);
  return PaperPanel::board({.fill = fill,
                            .border = Color::hex(0x7B3F1E),
                            .border_width = 2,
                            .radius = 5,
                            .margin_x = 14,
                            .margin_y = 7});
}

StyleBoxFlat HomePopupStyle::progress_track() {
  return plain(Color::hex(0xD8BD8D), Color::hex(0x8A6339), 1, 2);
}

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
  button->set_style(ButtonState::Disabled, UIStyle::stamp_btn_style("build_tech"));
  button->set_font_color(ButtonState::Disabled, Color::hex(0xF0DFC0));
}

}  // namespace tv::ui
