/*
 * Assembles the nested containers of a save dialog on a given shell and hands back plain pointers
 * to the parts a dialog fills in. The nodes belong to the shell's tree, so the returned struct can
 * be copied or dropped freely. A resize handler stays connected to the shell and keeps the panel
 * within the screen.
 */
#include "ui/save/SaveDialogFrame.h"

#include <algorithm>
#include <cmath>

#include "engine/gfx/Button.h"
#include "engine/gfx/CenterContainer.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/PopupShell.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {

SaveDialogFrame SaveDialogFrame::build(PopupShell& root, const std::string& title_text, float panel_width) {
  auto* center = root.make_child<gfx::CenterContainer>("CenterContainer");
  center->set_full_rect();
  // The container covers the whole shell, so it must not take the pointer itself: presses beside
  // the panel are left to the backdrop.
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
  f.title = KitText::add(f.column, TextRole::Title, title_text, "TitleLabel")->aligned(gfx::HAlign::Center);
  f.desc = KitText::add(f.column, TextRole::Caption, "", "DescLabel")->wrapping();
  // On a phone narrower than the panel, the panel keeps the popups' gap from the screen's sides.
  gfx::PanelContainer* panel = f.panel;
  gfx::Label* desc = f.desc;
  // Captures the node pointers by value, not f, which is a local and gone when a later resize
  // calls this.
  auto fit = [&root, panel, desc, panel_width] {
    // Before its first layout the shell has no width, so the page's design width is used until
    // resized fires.
    const float room = root.size().x > 1 ? root.size().x : float(UIStyle::PAGE_WIDTH);
    const float width = std::min(panel_width, room - 2 * float(UIStyle::POPUP_SAFE_MARGIN));
    panel->set_custom_minimum_size({width, 0});
    // 72 is the panel's margin of 36 on both sides. With a width of 860 the description gets 788
    // less two card paddings, so its lines wrap inside the parchment.
    desc->set_custom_minimum_size({width - 72 - 2 * UIStyle::CARD_PADDING, 0});
  };
  fit();
  root.resized.connect(&root, fit);
  return f;
}

gfx::Button* SaveDialogFrame::popup_button(gfx::Control* parent, const char* name, const std::string& text,
                                           std::string_view color) {
  auto* b = parent->make_child<gfx::Button>(text, name);
  // Rounded to the nearest whole size, not cut: a base of 21 gives 37.8 and so 38.
  b->set_font(UIStyle::brush_subtitle_font(), int(std::lround(UIStyle::FONT_BUTTON * 1.8)));
  // White reads on the red stamp; the pale yellow one takes ink.
  const gfx::Color ink = color == "red" ? UIStyle::COLOR_SAVE_STAMP_TEXT : UIStyle::COLOR_INK;
  ButtonLook::uniform(UIStyle::popup_button_style(color)).text(ink).disabled_text(ink).apply(b);
  b->set_custom_minimum_size({0, float(UIStyle::BUTTON_HEIGHT)});
  return b;
}

}  // namespace tv::ui
