/*
 * Builds the boxes of the home popups from shared colour tokens and dresses their buttons. Panels,
 * cards, badges and bars come from PaperPanel recipes returned by value, so a caller can adjust
 * its copy. The button functions combine such boxes or stamp textures with text colours in a
 * ButtonLook, apply it, and set size or font directly on the button where needed, since ButtonLook
 * carries neither.
 */
#include "ui/components/kit/HomePopupStyle.h"

#include "engine/gfx/Button.h"
#include "ui/components/kit/ButtonLook.h"

namespace tv::ui {
namespace {

using gfx::ButtonState;
using gfx::Color;
using gfx::StyleBoxFlat;

// Shared by the progress track and fill, which differ in colours and border width; margin stays 0.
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
  return PaperPanel::board({.fill = UIStyle::COLOR_HUB_POPUP_SOFT_ROW,
                            .border = UIStyle::COLOR_HUB_POPUP_SOFT_ROW_LINE,
                            .border_width = 1,
                            .radius = 6,
                            .margin = UIStyle::CARD_PADDING,
                            .shadow = UIStyle::COLOR_SHADOW,
                            .shadow_offset = {0, 2}});
}

// Starts from the unhighlighted inner card and swaps border and fill, so other changes to that
// card carry over. std::get requires the reshaped box to be flat still; another kind would throw
// std::bad_variant_access.
StyleBoxFlat HomePopupStyle::warning_card() {
  return std::get<StyleBoxFlat>(PaperPanel::reshaped(
      inner_card(false),
      {.border = UIStyle::COLOR_HUB_POPUP_WARNING_LINE, .fill = UIStyle::COLOR_HUB_POPUP_WARNING_FILL}));
}

// A state other than "hover" or "pressed" gets the base fill, which is how "normal" works. Ring,
// radius and shadow are the same in each state, so the button changes shade without changing
// shape.
StyleBoxFlat HomePopupStyle::close_button_style(std::string_view state) {
  Color fill = UIStyle::COLOR_HUB_POPUP_CLOSE;
  if (state == "hover") fill = UIStyle::lightened(fill, 0.08f);
  if (state == "pressed") fill = UIStyle::darkened(fill, 0.1f);
  return PaperPanel::board({.fill = fill,
                            .border = UIStyle::COLOR_HUB_POPUP_CLOSE_RING,
                            .border_width = 4,
                            .radius = 40,
                            .margin = 0,
                            .shadow_size = 6,
                            .shadow = UIStyle::COLOR_HUB_POPUP_CLOSE_SHADOW,
                            .shadow_offset = {0, 3}});
}

// An unrecognised or empty status shows the danger fill, so a misspelt "positive" appears as
// danger.
StyleBoxFlat HomePopupStyle::badge_style(std::string_view status) {
  Color fill = UIStyle::COLOR_HUB_POPUP_BADGE_DANGER;
  if (status == "warning") fill = UIStyle::COLOR_HUB_POPUP_BADGE_WARNING;
  if (status == "positive") fill = UIStyle::COLOR_HUB_POPUP_BADGE_POSITIVE;
  return PaperPanel::board({.fill = fill,
                            .border = UIStyle::COLOR_HUB_POPUP_BADGE_LINE,
                            .border_width = 2,
                            .radius = 5,
                            .margin_x = 14,
                            .margin_y = 7});
}

StyleBoxFlat HomePopupStyle::progress_track() {
  return plain(UIStyle::COLOR_HUB_POPUP_TRACK, UIStyle::COLOR_HUB_POPUP_TRACK_LINE, 1, 2);
}

StyleBoxFlat HomePopupStyle::progress_fill() {
  // Border width 0 makes the border colour irrelevant; radius 2 matches the track's corners.
  return plain(UIStyle::COLOR_HUB_POPUP_PROGRESS, UIStyle::COLOR_HUB_POPUP_PROGRESS, 0, 2);
}

void HomePopupStyle::apply_close_button(gfx::Button* button) {
  if (button == nullptr) return;
  button->set_custom_minimum_size({92, 92});
  // No pressed text is given, so a press shows the normal text colour, not the lit hover one. The
  // disabled look is left as it was.
  ButtonLook::of(close_button_style("normal"))
      .hover(close_button_style("hover"))
      .pressed(close_button_style("pressed"))
      .text(UIStyle::COLOR_HUB_POPUP_CLOSE_TEXT)
      .hover_text(UIStyle::COLOR_HUB_POPUP_TEXT_LIT)
      .apply(button);
  button->set_font(UIStyle::sans_bold_font(), 42);
  button->set_tooltip_text("关闭");
}

void HomePopupStyle::apply_stamp_button(gfx::Button* button, bool red, int font_size) {
  if (button == nullptr) return;
  // One box serves normal, hover and pressed. On red the text lights up under the pointer; on
  // yellow it stays ink, so hovering changes nothing visible.
  ButtonLook::of(UIStyle::popup_button_style(red ? "red" : "yellow"))
      .text(red ? UIStyle::COLOR_HUB_POPUP_STAMP_TEXT : UIStyle::COLOR_INK)
      .hover_text(red ? UIStyle::COLOR_HUB_POPUP_TEXT_LIT : UIStyle::COLOR_INK)
      .apply(button);
  button->set_font(UIStyle::brush_title_font(), font_size);
}

// Sets looks and never the enabled state: the caller must disable the button itself for the
// unavailable look to appear. The two branches write different slots, so calling again with the
// other value adds to the earlier look instead of erasing it.
void HomePopupStyle::apply_labor_action_button(gfx::Button* button, bool available) {
  if (button == nullptr) return;
  if (available) {
    ButtonLook::of(UIStyle::stamp_btn_style("build_upgrade"))
        .hover(UIStyle::stamp_btn_style("build_upgrade_hover"))
        .pressed(UIStyle::stamp_btn_style("build_upgrade_pressed"))
        .text(UIStyle::COLOR_HUB_POPUP_TEXT_LIT)
        .apply(button);
    return;
  }
  // Starts from an empty look, so normal, hover and pressed keep what the button already has.
  ButtonLook()
      .disabled(UIStyle::stamp_btn_style("build_tech"))
      .disabled_text(UIStyle::COLOR_HUB_POPUP_LABOR_SHUT_TEXT)
      .apply(button);
}

}  // namespace tv::ui
