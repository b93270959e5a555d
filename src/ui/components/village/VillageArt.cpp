/*
 * Makes the pictures and buttons the village pages share, each added as a child of the parent the
 * caller passes in and handed back as a plain pointer. A picture is chosen by fallback, from
 * loaded image to drawn icon to lettered disc, while a building goes through one drawn icon that
 * is also told its image path. Nothing is kept between calls.
 */
#include "ui/components/village/VillageArt.h"

#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/TextureRect.h"
#include "ui/components/common/GlyphDisc.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"

namespace tv::ui {

gfx::Control* VillageArt::picture(gfx::Control* parent, const std::string& name, std::string_view path,
                                  std::string_view glyph, float side, gfx::Color disc) {
  // An empty path skips the load; a path that gives no texture falls through to the next two
  // choices. Each way out adds exactly one child.
  if (gfx::TextureRef tex = path.empty() ? nullptr : UIStyle::load_texture(path)) {
    auto* rect = parent->add_child(std::make_unique<gfx::TextureRect>(tex, name));
    rect->set_expand(true);
    rect->set_stretch_mode(gfx::StretchMode::KeepAspectCentered);
    rect->set_custom_minimum_size({side, side});
    rect->set_mouse_filter(gfx::MouseFilter::Ignore);
    return rect;
  }
  // A thing the kit draws (a material, a mark of the village's state) is drawn; anything else keeps its disc.
  if (const std::string key = StandInIcons::key_for_picture(path); !key.empty()) {
    auto* icon = parent->add_child(std::make_unique<StandInIcon>(key, name));
    icon->set_custom_minimum_size({side, side});
    return icon;
  }
  auto* d = parent->add_child(std::make_unique<GlyphDisc>(text_cut(glyph, 1, ""), name));
  d->set_custom_minimum_size({side, side});
  // The character is half the disc's side, cut to a whole number (a side of 65 gives 32), unless
  // that is below the smallest readable size.
  d->set_font(UIStyle::brush_title_font(), std::max(UIStyle::FONT_MIN_READABLE, int(side * 0.5f)));
  d->set_disc_color(disc);
  d->set_color(UIStyle::COLOR_CARD_PAPER);
  return d;
}

gfx::Control* VillageArt::building(gfx::Control* parent, const std::string& name, std::string_view path,
                                   std::string_view id, StandInBuildings::State state, int level,
                                   gfx::Vec2 size) {
  // An entry without an id is drawn as the plot `empty_1`.
  auto* icon = parent->add_child(std::make_unique<StandInIcon>(
      StandInBuildings::key(id.empty() ? std::string_view("empty_1") : id), name));
  // The key from construction is set again unchanged, now with the state and level the drawing
  // needs.
  icon->set_key(icon->key(), StandInBuildings::params(state, level));
  icon->set_image_path(path);
  icon->set_custom_minimum_size(size);
  return icon;
}

gfx::Control* VillageArt::building(gfx::Control* parent, const std::string& name, const Value& entry,
                                   gfx::Vec2 size) {
  const std::string id = ViewReads::text(entry, "id");
  // An entry that names no state counts as complete.
  const auto state = StandInBuildings::state_of(ViewReads::text(entry, "image_state", "complete"));
  return building(parent, name, ViewReads::text(entry, "image"), id, state, level_of(entry), size);
}

int VillageArt::level_of(const Value& entry) {
  // Only a numeric `current_level` is taken here, its fraction cut off; one held as text is passed
  // over.
  if (const Value* n = find(entry, "current_level"); n != nullptr && is_number(*n)) return int(as_float(*n));
  const std::string text = ViewReads::text(entry, "level");
  int level = 0;
  bool digits = false;
  // Takes the first run of digits and stops at its end: "等级 12/20" gives 12. The UTF-8 bytes of
  // Chinese characters lie above 127, so none is mistaken for a digit.
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      level = level * 10 + (c - '0');
      digits = true;
    } else if (digits) {
      break;
    }
  }
  return level;
}

gfx::StyleBoxFlat VillageArt::card() {
  return PaperPanel::parchment(UIStyle::COLOR_MUD_WALL, UIStyle::COLOR_CARD_PAPER, 18);
}

gfx::Button* VillageArt::button(gfx::Control* parent, const std::string& name, const std::string& text,
                                std::string_view kind, gfx::Vec2 min_size, float pad) {
  auto* b = parent->add_child(std::make_unique<gfx::Button>(text, name));
  b->set_custom_minimum_size(min_size);
  b->set_font(UIStyle::serif_bold_font(), UIStyle::FONT_MIN_READABLE);
  const auto padded = [pad](gfx::StyleBox box) { return pad > 0 ? PaperPanel::margined(box, 12, pad) : box; };
  if (kind == "dark") {
    ButtonLook::uniform(
        padded(PaperPanel::parchment(UIStyle::COLOR_MUD_WALL, UIStyle::COLOR_FRAME_DARK_2, 12)))
        .text(UIStyle::COLOR_STORY_MUTED)
        .disabled_text(UIStyle::COLOR_STORY_MUTED)
        .apply(b);
    return b;
  }
  // Any kind other than "dark" or "red" ends up yellow with ink text.
  const gfx::Color text_color = kind == "red" ? UIStyle::COLOR_WHITE : UIStyle::COLOR_INK;
  ButtonLook::of(padded(UIStyle::popup_button_style(kind == "red" ? "red" : "yellow")))
      .text(text_color)
      .disabled_text(text_color)
      .apply(b);
  return b;
}

void VillageArt::clear(gfx::Control* box) {
  for (tv::Node* child : box->get_children()) {
    // Children queued for freeing stay in the box until the frame ends, so they are hidden now;
    // otherwise rows added straight afterwards would show together with the old ones.
    if (auto* c = dynamic_cast<gfx::Control*>(child)) c->hide();
    child->queue_free();
  }
}

}  // namespace tv::ui
