#include "ui/components/village/VillageArt.h"

#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/TextureRect.h"
#include "ui/components/common/GlyphDisc.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {

gfx::Control* VillageArt::picture(gfx::Control* parent, const std::string& name, std::string_view path,
                                  std::string_view glyph, float side, gfx::Color disc) {
  if (gfx::TextureRef tex = path.empty() ? nullptr : UIStyle::load_texture(path)) {
    auto* rect = parent->add_child(std::make_unique<gfx::TextureRect>(tex, name));
    rect->set_expand(true);
    rect->set_stretch_mode(gfx::StretchMode::KeepAspectCentered);
    rect->set_custom_minimum_size({side, side});
    rect->set_mouse_filter(gfx::MouseFilter::Ignore);
    return rect;
  }
  auto* d = parent->add_child(std::make_unique<GlyphDisc>(text_cut(glyph, 1, ""), name));
  d->set_custom_minimum_size({side, side});
  d->set_font(UIStyle::brush_title_font(), std::max(UIStyle::FONT_MIN_READABLE, int(side * 0.5f)));
  d->set_disc_color(disc);
  d->set_color(UIStyle::COLOR_CARD_PAPER);
  return d;
}

gfx::StyleBoxFlat VillageArt::card() {
  return PaperPanel::parchment(UIStyle::COLOR_MUD_WALL, UIStyle::COLOR_CARD_PAPER, 18);
}

gfx::Button* VillageArt::button(gfx::Control* parent, const std::string& name, const std::string& text,
                                std::string_view kind, gfx::Vec2 min_size) {
  auto* b = parent->add_child(std::make_unique<gfx::Button>(text, name));
  b->set_custom_minimum_size(min_size);
  b->set_font(UIStyle::serif_bold_font(), UIStyle::FONT_MIN_READABLE);
  if (kind == "dark") {
    ButtonLook::uniform(PaperPanel::parchment(UIStyle::COLOR_MUD_WALL, UIStyle::COLOR_FRAME_DARK_2, 12))
        .text(UIStyle::COLOR_STORY_MUTED)
        .disabled_text(UIStyle::COLOR_STORY_MUTED)
        .apply(b);
    return b;
  }
  const gfx::Color text_color = kind == "red" ? gfx::Color{1, 1, 1, 1} : UIStyle::COLOR_INK;
  ButtonLook::of(UIStyle::popup_button_style(kind == "red" ? "red" : "yellow"))
      .text(text_color)
      .disabled_text(text_color)
      .apply(b);
  return b;
}

void VillageArt::clear(gfx::Control* box) {
  for (tv::Node* child : box->get_children()) {
    if (auto* c = dynamic_cast<gfx::Control*>(child)) c->hide();
    child->queue_free();
  }
}

}  // namespace tv::ui
