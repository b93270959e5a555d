/*
 * Supplies the story reader's styled button, its hidden overlay layers and panel, and a title
 * whose fit() runs again on every new text and every resize.
 */
#include "ui/screens/story/StoryReaderParts.h"

#include <algorithm>

#include "engine/gfx/Button.h"
#include "engine/gfx/FontLibrary.h"
#include "engine/gfx/PanelContainer.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/PopupShell.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui::story_parts {

gfx::Button* button(gfx::Control* parent, const std::string& text, const char* name, int size) {
  auto* b = parent->make_child<gfx::Button>(text, name);
  b->set_font(UIStyle::sans_bold_font(), size);
  ButtonLook::uniform(UIStyle::story_button_style(false))
      .pressed(UIStyle::story_button_style(true))
      .text(UIStyle::COLOR_STORY_TEXT)
      .hover_text(UIStyle::COLOR_STORY_GOLD)
      .pressed_text(UIStyle::COLOR_STORY_GOLD)
      .disabled_text(UIStyle::COLOR_STORY_MUTED)
      .apply(b);
  return b;
}

void as_overlay(PopupShell* layer, int z) {
  layer->set_z_index(z);
  layer->hide();
}

gfx::PanelContainer* centred_panel(gfx::Control* layer, const char* name, float width) {
  auto* panel = layer->make_child<gfx::PanelContainer>(name);
  panel->set_style(UIStyle::story_panel_style());
  panel->set_anchors_preset(gfx::LayoutPreset::TopLeft);
  panel->set_custom_minimum_size({width, 0});
  // The left edge is worked out from the fixed page width, not from the layer's actual size.
  panel->set_position({(UIStyle::PAGE_WIDTH - width) / 2.f, 560.f});
  panel->set_size({width, 0});
  return panel;
}

FittingTitle::FittingTitle(TextRole role, std::string text, std::string name)
    : KitText(role, std::move(text), std::move(name)), full_size_(base_font_size()) {
  set_max_lines(1);
  set_ellipsis(true);
}

void FittingTitle::set_title(const std::string& text) {
  set_text(text);
  fit();
}

// Each run starts from full_size_, not the current size, so a wider box or a shorter name brings
// the title back up. With no width yet the size is left alone until _resized() calls again.
void FittingTitle::fit() {
  const float room = size().x;
  if (room <= 0) return;
  // Measured before it is set, so a resize that changes nothing sets nothing and lays nothing out again.
  int base = full_size_;
  while (base > UIStyle::FONT_MIN_READABLE) {
    gfx::FontRef font = gfx::FontLibrary::shared().get(font_role(), scaled_font_size(base));
    if (!font || font->measure(text()).x <= room) break;
    // The clamp makes an uneven step land on the floor: with a floor of 24, size 29 goes to 27,
    // 25, then 24, where the loop ends without measuring.
    base = std::max(base - 2, int(UIStyle::FONT_MIN_READABLE));
  }
  if (base != base_font_size()) set_font_size(base);
}

}  // namespace tv::ui::story_parts
