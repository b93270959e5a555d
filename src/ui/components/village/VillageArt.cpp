#include "ui/components/village/VillageArt.h"

#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/TextureRect.h"
#include "ui/components/common/GlyphDisc.h"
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

gfx::Label* VillageArt::label(gfx::Control* parent, const std::string& name, const std::string& text,
                              int size, gfx::Color color, bool wrap) {
  auto* l = parent->add_child(std::make_unique<gfx::Label>(text, name));
  l->set_font(UIStyle::serif_regular_font(), std::max(size, UIStyle::FONT_MIN_READABLE));
  l->set_color(color);
  l->set_autowrap(wrap);
  l->set_mouse_filter(gfx::MouseFilter::Ignore);
  return l;
}

gfx::Label* VillageArt::bold(gfx::Control* parent, const std::string& name, const std::string& text, int size,
                             gfx::Color color, bool wrap) {
  gfx::Label* l = label(parent, name, text, size, color, wrap);
  l->set_font_role(UIStyle::sans_bold_font());
  return l;
}

gfx::Button* VillageArt::button(gfx::Control* parent, const std::string& name, const std::string& text,
                                std::string_view kind, gfx::Vec2 min_size) {
  auto* b = parent->add_child(std::make_unique<gfx::Button>(text, name));
  b->set_custom_minimum_size(min_size);
  b->set_font(UIStyle::serif_bold_font(), UIStyle::FONT_MIN_READABLE);
  gfx::Color text_color = UIStyle::COLOR_INK;
  if (kind == "dark") {
    gfx::StyleBoxFlat box = UIStyle::parchment_style(UIStyle::COLOR_MUD_WALL, UIStyle::COLOR_FRAME_DARK_2);
    box.set_content_margin_all(12);
    for (gfx::ButtonState s : {gfx::ButtonState::Normal, gfx::ButtonState::Hover, gfx::ButtonState::Pressed,
                               gfx::ButtonState::Disabled})
      b->set_style(s, box);
    text_color = UIStyle::COLOR_STORY_MUTED;
  } else {
    const gfx::StyleBox box = UIStyle::popup_button_style(kind == "red" ? "red" : "yellow");
    for (gfx::ButtonState s : {gfx::ButtonState::Normal, gfx::ButtonState::Hover, gfx::ButtonState::Pressed})
      b->set_style(s, box);
    if (kind == "red") text_color = gfx::Color{1, 1, 1, 1};
  }
  for (gfx::ButtonState s : {gfx::ButtonState::Normal, gfx::ButtonState::Hover, gfx::ButtonState::Pressed,
                             gfx::ButtonState::Disabled})
    b->set_font_color(s, text_color);
  return b;
}

void VillageArt::clear(gfx::Control* box) {
  for (tv::Node* child : box->get_children()) {
    if (auto* c = dynamic_cast<gfx::Control*>(child)) c->hide();
    child->queue_free();
  }
}

}  // namespace tv::ui
