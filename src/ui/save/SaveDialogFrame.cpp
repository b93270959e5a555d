#include "ui/save/SaveDialogFrame.h"

#include <cmath>

#include "engine/gfx/Button.h"
#include "engine/gfx/CenterContainer.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {

SaveDialogFrame SaveDialogFrame::build(gfx::Control& root, const std::string& title_text, float panel_width) {
  root.set_full_rect();
  root.set_mouse_filter(gfx::MouseFilter::Stop);
  auto* dim = root.make_child<gfx::ColorRect>(gfx::Color{0.05f, 0.035f, 0.02f, 0.62f}, "Backdrop");
  dim->set_full_rect();
  dim->set_mouse_filter(gfx::MouseFilter::Stop);
  auto* center = root.make_child<gfx::CenterContainer>("CenterContainer");
  center->set_full_rect();
  center->set_mouse_filter(gfx::MouseFilter::Ignore);
  SaveDialogFrame f;
  f.panel = center->make_child<gfx::PanelContainer>("PanelContainer");
  f.panel->set_style(UIStyle::parchment_texture_stylebox());
  f.panel->set_custom_minimum_size({panel_width, 0});
  auto* margin = f.panel->make_child<gfx::MarginContainer>("MarginContainer");
  margin->set_margin_all(36);
  margin->set_mouse_filter(gfx::MouseFilter::Ignore);
  f.column = margin->make_child<gfx::VBoxContainer>("VBoxContainer");
  f.column->set_separation(24);
  f.column->set_mouse_filter(gfx::MouseFilter::Ignore);
  f.title = f.column->make_child<gfx::Label>(title_text, "TitleLabel");
  f.title->set_font(UIStyle::brush_title_font(), UIStyle::FONT_PAGE_TITLE);
  f.title->set_color(UIStyle::COLOR_INK);
  f.title->set_h_align(gfx::HAlign::Center);
  f.desc = f.column->make_child<gfx::Label>("", "DescLabel");
  f.desc->set_font(UIStyle::serif_regular_font(), UIStyle::FONT_BODY);
  f.desc->set_color(UIStyle::COLOR_MUD_WALL);
  f.desc->set_autowrap(true);
  f.desc->set_custom_minimum_size({panel_width - 72 - 2 * UIStyle::CARD_PADDING, 0});
  return f;
}

gfx::Button* SaveDialogFrame::popup_button(gfx::Control* parent, const char* name, const std::string& text,
                                           std::string_view color) {
  auto* b = parent->make_child<gfx::Button>(text, name);
  b->set_font(UIStyle::brush_subtitle_font(), int(std::lround(UIStyle::FONT_BUTTON * 1.8)));
  // White reads on the red stamp; the pale yellow one takes ink.
  const gfx::Color ink = color == "red" ? gfx::Color{1, 1, 1, 1} : UIStyle::COLOR_INK;
  for (auto s : {gfx::ButtonState::Normal, gfx::ButtonState::Hover, gfx::ButtonState::Pressed,
                 gfx::ButtonState::Disabled}) {
    b->set_style(s, UIStyle::popup_button_style(color));
    b->set_font_color(s, ink);
  }
  b->set_custom_minimum_size({0, float(UIStyle::BUTTON_HEIGHT)});
  return b;
}

}  // namespace tv::ui
