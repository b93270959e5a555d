/*
 * Rebuilds a row of cards from an array of craftsman records and hands back the record in charge.
 * show() clears the row, then makes one button per record; a locked record ends its turn early, so
 * it gets a note but no press handler. Unlocked records are counted on the way, and that count
 * decides after the loop whether a blank card follows. Presses leave through the two signals; the
 * row itself stays as it is until the owner calls show() again.
 */
#include "ui/components/workshop/WorkshopCraftsmanStrip.h"

#include <memory>
#include <string>

#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/common/GlyphDisc.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/components/workshop/WorkshopIcon.h"
#include "ui/components/workshop/WorkshopLook.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {

using namespace workshop_look;

namespace {
// Stands in for input that is not an array. Being a named const Value like the parameter, it lets
// the loop's conditional yield a reference, not a copy, so in_charge can still point at the
// caller's element after the loop.
const Value NONE = Value::array();
}  // namespace

WorkshopCraftsmanStrip::WorkshopCraftsmanStrip() : HBoxContainer("CraftsmanStrip") { set_separation(12); }

Value WorkshopCraftsmanStrip::show(const Value& craftsmen) {
  PaperPanel::clear_contents(this);
  // position counts every card and picks its face; unlocked counts only those that pass the locked
  // branch.
  size_t position = 0, unlocked = 0;
  const Value* in_charge = nullptr;
  for (const Value& c : (craftsmen.is_array() ? craftsmen : NONE)) {
    const bool locked = get_bool(c, "is_locked");
    const std::string id = get_string(c, "id");
    const std::string name = get_string(c, "name");
    auto* card = make_child<gfx::Button>("", "CraftsmanCard_" + id);
    // Three card faces by position stand in for the packaged card art.
    const gfx::Color faces[] = {UIStyle::COLOR_WORKSHOP_CRAFTSMAN_1, UIStyle::COLOR_WORKSHOP_CRAFTSMAN_2,
                                UIStyle::COLOR_WORKSHOP_CRAFTSMAN_3};
    // The faces repeat after three: cards 0, 1, 2, 3 take faces 0, 1, 2, 0. Locked cards use up a
    // turn too.
    ButtonLook::uniform(PaperPanel::board({.fill = faces[position++ % 3],
                                           .border = UIStyle::COLOR_WORKSHOP_FRAME,
                                           .border_width = 3,
                                           .radius = 16,
                                           .margin = 12}))
        .apply(card);
    card->set_custom_minimum_size({CRAFTSMAN_CARD_W, CRAFTSMAN_CARD_H});
    auto* col = card->make_child<gfx::VBoxContainer>("Column");
    col->set_full_rect(12);
    col->set_separation(6);
    // The column lies over the button, so it must ignore the pointer or it could take the card's
    // presses.
    col->set_mouse_filter(gfx::MouseFilter::Ignore);
    auto* portrait = col->add_child(std::make_unique<WorkshopIcon>("Portrait"));
    portrait->set_custom_minimum_size({80, 80});
    portrait->set_h_size_flags(gfx::SIZE_SHRINK_CENTER);
    portrait->set_glyph_size(48);
    // A locked card passes no drawing key, so without a picture the icon tries the key of the path
    // itself and then falls back to 锁.
    portrait->set_icon(get_string(c, "portrait"), locked ? "锁" : name,
                       locked ? std::string() : StandInIcons::key("portrait", get_string(c, "id")));
    auto* name_label =
        KitText::add(col, TextRole::Tag, name, "NameLabel")->sized(30)->tinted(locked ? DIM_TEXT : PAGE_GOLD);
    name_label->set_h_align(gfx::HAlign::Center);
    if (locked) {
      portrait->set_dimmed(true);
      auto* info = KitText::add(col, TextRole::Tag, get_string(c, "info"), "InfoLabel")->tinted(DIM_TEXT);
      info->set_h_align(gfx::HAlign::Center);
      info->set_autowrap(true);
      card->set_disabled(true);
      // Leaving here skips the count, the seal and the press handler, so a locked record is never
      // returned as the one in charge, even if its state says 主事.
      continue;
    }
    ++unlocked;
    const bool chief = get_string(c, "state") == "主事";
    // The first one in charge wins; a later one still gets its seal but is not returned.
    if (chief && in_charge == nullptr) in_charge = &c;
    auto* eff = KitText::add(col, TextRole::Tag, get_string(c, "efficiency_text"), "EfficiencyLabel")
                    ->tinted(UIStyle::COLOR_WORKSHOP_GREEN_ON_DARK);
    eff->set_h_align(gfx::HAlign::Center);
    if (chief) {
      auto* seal = card->add_child(std::make_unique<GlyphDisc>("主事", "ChiefSeal"));
      seal->set_square(true);
      seal->set_font(UIStyle::brush_title_font(), 28);
      seal->set_color(UIStyle::COLOR_CARD_PAPER);
      seal->set_disc_color(UIStyle::COLOR_STAMP_RED);
      // Placed by hand on the card, outside the column: x is 214 - 76 = 138, and with a width of
      // 70 the seal ends at 208, 6 short of the right edge and 6 below the top.
      seal->set_position({CRAFTSMAN_CARD_W - 76, 6});
      seal->set_size({70, 40});
      seal->set_mouse_filter(gfx::MouseFilter::Ignore);
    }
    card->set_tooltip_text(fmt("任命 %s 掌炉", name));
    // Held by value in the handler, because the card outlives this call and its reference c.
    const Value command = get_dict(c, "command");
    card->pressed.connect(this, [this, command] { assign_requested.emit(command); });
  }
  // Locked cards do not count: two unlocked and four locked still bring the blank card, and an
  // empty list shows it alone.
  if (unlocked < 3) {
    auto* blank = make_child<gfx::Button>("", "BlankCraftsmanCard");
    ButtonLook::uniform(PaperPanel::board({.fill = UIStyle::COLOR_WORKSHOP_BLANK,
                                           .border = UIStyle::COLOR_WORKSHOP_BLANK_LINE,
                                           .border_width = 3,
                                           .radius = 16,
                                           .margin = 12}))
        .apply(blank);
    blank->set_custom_minimum_size({CRAFTSMAN_CARD_W, CRAFTSMAN_CARD_H});
    blank->set_tooltip_text("选择一名工匠掌炉");
    blank->pressed.connect(this, [this] { pick_requested.emit(); });
    auto* col = blank->make_child<gfx::VBoxContainer>("Column");
    col->set_full_rect(12);
    col->set_alignment(gfx::BoxAlignment::Center);
    col->set_mouse_filter(gfx::MouseFilter::Ignore);
    KitText::add(col, TextRole::Tag, "+", "Plus")
        ->sized(56)
        ->tinted(DIM_TEXT)
        ->set_h_align(gfx::HAlign::Center);
    KitText::add(col, TextRole::Tag, "点击选择", "PickLabel")
        ->tinted(DIM_TEXT)
        ->set_h_align(gfx::HAlign::Center);
  }
  return in_charge != nullptr ? *in_charge : Value::object();
}

}  // namespace tv::ui
