/*
 * Shows one building from a view-model Value. The constructor builds the fixed labels and three
 * holders for art, requirements and costs; apply_view rewrites the labels and refills the holders,
 * clearing them first so that repeated calls do not pile up children. Widths are handled apart
 * from the data: apply_width picks a narrow or a wide set of sizes, both on a resize and at the
 * start of apply_view.
 */
#include "ui/components/village/BuildingDetailCard.h"

#include "engine/core/Text.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/village/VillageArt.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"

namespace tv::ui {

using R = ViewReads;

BuildingDetailCard::BuildingDetailCard() : KitWidget("BuildingDetailCard") {
  set_style(VillageArt::card());
  auto* col = add_child(std::make_unique<gfx::VBoxContainer>("Column"));
  col->set_separation(12);
  top_ = col->add_child(std::make_unique<gfx::HBoxContainer>("TopRow"));
  top_->set_separation(16);
  art_holder_ = top_->add_child(std::make_unique<gfx::Control>("ArtHolder"));
  art_holder_->set_custom_minimum_size({132, 132});
  auto* texts = top_->add_child(std::make_unique<gfx::VBoxContainer>("Texts"));
  texts->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  texts->set_separation(4);
  name_ = KitText::add(texts, TextRole::Body, "", "NameLabel")->sized(36)->wrapping();
  name_->set_font_role(UIStyle::serif_bold_font());
  level_ = KitText::add(texts, TextRole::Body, "", "LevelLabel")->tinted(UIStyle::COLOR_STAMP_RED);
  state_ = KitText::add(texts, TextRole::Body, "", "StateLabel")->tinted(UIStyle::COLOR_MUD_WALL)->wrapping();
  effect_ = KitText::add(texts, TextRole::Body, "", "EffectLabel")->wrapping();
  upgrade_ =
      KitText::add(texts, TextRole::Body, "", "UpgradeLabel")->tinted(UIStyle::COLOR_OLD_WOOD)->wrapping();
  time_ = KitText::add(texts, TextRole::Body, "", "TimeLabel")->tinted(UIStyle::COLOR_MUD_WALL);
  requirements_ = top_->add_child(std::make_unique<gfx::VBoxContainer>("Requirements"));
  requirements_->set_custom_minimum_size({150, 0});
  requirements_->set_separation(6);
  costs_ = col->add_child(std::make_unique<gfx::HBoxContainer>("CostRow"));
  costs_->set_separation(8);
}

void BuildingDetailCard::_resized() { apply_width(); }

// A width of 1 or less, as before the first layout, takes the wide sizes; 639 is narrow and 640
// wide. Narrow frees 48 from the art, 38 from the requirements and 8 from a gap, which goes to the
// expanding texts between them.
void BuildingDetailCard::apply_width() {
  const float w = size().x;
  const bool narrow = w > 1 && w < 640;
  top_->set_separation(narrow ? 8 : 16);
  art_holder_->set_custom_minimum_size(narrow ? gfx::Vec2{84, 84} : gfx::Vec2{132, 132});
  requirements_->set_custom_minimum_size({narrow ? 112.f : 150.f, 0});
}

void BuildingDetailCard::apply_view(const Value& d) {
  apply_width();
  name_->set_text(R::text(d, "name"));
  level_->set_text(R::text(d, "level"));
  state_->set_text(R::text(d, "state_text"));
  // Hidden when empty, so the column leaves no gap for it.
  state_->set_visible(!R::text(d, "state_text").empty());
  effect_->set_text(R::text(d, "effect"));
  upgrade_->set_text(R::text(d, "upgrade_title") + "\n" + R::text(d, "upgrade_effect"));
  time_->set_text("工期 " + R::text(d, "time"));

  // The art: the packaged picture when it loads, else the building drawn as it stands.
  VillageArt::clear(art_holder_);
  VillageArt::building(art_holder_, "Art", d, {100, 84})->set_full_rect();

  VillageArt::clear(requirements_);
  const Value& reqs = R::list(d, "requirements");
  // With no requirements the holder goes away and its width falls to the texts.
  requirements_->set_visible(!reqs.empty());
  for (const Value& r : reqs) {
    if (!r.is_object()) continue;
    gfx::Label* h =
        KitText::add(requirements_, TextRole::Body, R::text(r, "title", "前置条件"), "RequirementTitle")
            ->tinted(UIStyle::COLOR_OLD_WOOD);
    h->set_h_align(gfx::HAlign::Center);
    gfx::Label* n =
        KitText::add(requirements_, TextRole::Body, R::text(r, "name", "营建"), "RequirementName");
    // Ellipsis and clipping keep a long name from widening this narrow column.
    n->set_ellipsis(true);
    n->set_clip_text(true);
    gfx::Label* l =
        KitText::add(requirements_, TextRole::Body, R::text(r, "level", "等级 1"), "RequirementLevel")
            ->tinted(UIStyle::COLOR_MUD_WALL);
    l->set_ellipsis(true);
    l->set_clip_text(true);
  }

  VillageArt::clear(costs_);
  for (const Value& c : R::list(d, "costs")) {
    if (!c.is_object()) continue;
    auto* chip = costs_->add_child(std::make_unique<gfx::PanelContainer>("CostChip"));
    chip->set_style(PaperPanel::parchment(UIStyle::COLOR_CRACKED_EARTH, UIStyle::COLOR_CARD_PAPER_DARK, 8));
    // Chips share out the row's spare width.
    chip->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    chip->set_custom_minimum_size({0, 76});
    const std::string label = R::text(c, "label");
    // The tooltip supplies its own fallback for a missing label; the visible label below has none.
    chip->set_tooltip_text(
        fmt("%s来源：%s", R::text(c, "label", "物资"), R::text(c, "source", "查看物资来源说明")));
    auto* col = chip->add_child(std::make_unique<gfx::VBoxContainer>("ChipColumn"));
    col->set_alignment(gfx::BoxAlignment::Center);
    // Lets the pointer through to the chip, which holds the tooltip.
    col->set_mouse_filter(gfx::MouseFilter::Ignore);
    VillageArt::picture(col, "ChipIcon", R::text(c, "icon"), label, 42, UIStyle::COLOR_OLD_WOOD)
        ->set_h_size_flags(gfx::SIZE_SHRINK_CENTER);
    KitText::add(col, TextRole::Body, label, "ChipLabel")->set_h_align(gfx::HAlign::Center);
    // The key's presence decides, not its text: with need "30" and value "50" the chip shows 30,
    // and an empty need still hides value.
    const std::string amount = c.contains("need") ? R::text(c, "need") : R::text(c, "value");
    gfx::Label* a = KitText::add(col, TextRole::Tag, amount, "ChipAmount")
                        ->tinted(UIStyle::text_color_for_status(R::text(c, "status", "normal")));
    a->set_h_align(gfx::HAlign::Center);
    a->set_ellipsis(true);
    const std::string stock = R::text(c, "stock");
    // Stock "12" reads "存 12". Without stock the label is still added, empty, so the chips keep
    // the same children.
    gfx::Label* s = KitText::add(col, TextRole::Body, stock.empty() ? "" : "存 " + stock, "ChipStock")
                        ->tinted(UIStyle::COLOR_MUD_WALL);
    s->set_h_align(gfx::HAlign::Center);
    s->set_ellipsis(true);
  }
  // Counts the chips built, not the list, so a list with no objects in it hides the row as well.
  costs_->set_visible(costs_->get_child_count() > 0);
}

}  // namespace tv::ui
