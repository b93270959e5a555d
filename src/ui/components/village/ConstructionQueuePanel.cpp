/*
 * Shows the construction slots as rows under a title. The constructor builds the lasting frame, a
 * title and an empty Items column; apply_view then rewrites the title and rebuilds the rows inside
 * that column. No row is kept or updated in place, so nothing should hold a pointer to one across
 * views.
 */
#include "ui/components/village/ConstructionQueuePanel.h"

#include <algorithm>

#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/ProgressBar.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/village/VillageArt.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"

namespace tv::ui {

using R = ViewReads;

ConstructionQueuePanel::ConstructionQueuePanel() : KitWidget("ConstructionQueuePanel") {
  // Only title_ and items_ are kept as members, because they are the two parts later views change.
  set_style(VillageArt::card());
  auto* col = add_child(std::make_unique<gfx::VBoxContainer>("Column"));
  col->set_separation(10);
  title_ = KitText::add(col, TextRole::Body, "建设队列", "TitleLabel")->sized(32);
  title_->set_font_role(UIStyle::serif_bold_font());
  items_ = col->add_child(std::make_unique<gfx::VBoxContainer>("Items"));
  items_->set_separation(8);
}

void ConstructionQueuePanel::apply_view(const Value& d) {
  // A view without a title returns to the default heading instead of keeping the previous view's.
  title_->set_text(R::text(d, "title", "建设队列"));
  VillageArt::clear(items_);
  for (const Value& item : R::list(d, "items")) {
    // A malformed entry is dropped without leaving an empty row.
    if (!item.is_object()) continue;
    auto* row = items_->add_child(std::make_unique<gfx::HBoxContainer>("QueueRow"));
    row->set_custom_minimum_size({0, 112});
    row->set_separation(12);
    const std::string name = R::text(item, "name");
    // A slot at work shows its building in scaffolding; an idle one its packaged mark or a disc.
    const std::string building = R::text(item, "building_id");
    // An empty building_id or "idle_slot" means no building to draw, so the icon or a short text
    // is used. Otherwise readiness picks both look and level: going from level 2 to 3, the slot
    // shows level 2 in scaffolding while working and level 3 built once ready. A missing level
    // reads as 0.
    gfx::Control* icon =
        building.empty() || building == "idle_slot"
            ? VillageArt::picture(row, "QueueIcon", R::text(item, "icon"), name.empty() ? "工" : name, 72,
                                  UIStyle::COLOR_OLD_WOOD)
            : VillageArt::building(
                  row, "QueueIcon", R::text(item, "icon"), building,
                  R::flag(item, "ready") ? StandInBuildings::State::Built : StandInBuildings::State::Scaffold,
                  int(R::whole(item, R::flag(item, "ready") ? "to_level" : "from_level", 0)), {86, 72});
    icon->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
    auto* col = row->add_child(std::make_unique<gfx::VBoxContainer>("QueueTexts"));
    col->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    col->set_alignment(gfx::BoxAlignment::Center);
    KitText::add(col, TextRole::Body, name, "QueueName")->set_font_role(UIStyle::serif_bold_font());
    gfx::Label* hint = KitText::add(col, TextRole::Body, R::text(item, "hint"), "QueueHint")
                           ->tinted(UIStyle::COLOR_MUD_WALL);
    // The hint is cut with an ellipsis rather than wrapped, so a long one does not make its row
    // taller.
    hint->set_ellipsis(true);
    hint->set_clip_text(true);
    auto* bar = col->add_child(std::make_unique<gfx::ProgressBar>("QueueProgress"));
    bar->set_range(0, 1);
    // Progress is a fraction, matching the bar's range: 1.4 shows as full and -0.2 as empty.
    bar->set_value(std::clamp(R::real(item, "progress"), 0.0, 1.0));
    bar->set_show_percentage(false);
    bar->set_background_style(PaperPanel::board({.fill = UIStyle::COLOR_CARD_PAPER_DARK, .radius = 4}));
    bar->set_fill_style(PaperPanel::board({.fill = UIStyle::COLOR_GRAIN_GOLD, .radius = 4}));
    bar->set_custom_minimum_size({0, 12});
    gfx::Label* st =
        KitText::add(row, TextRole::Body, R::text(item, "state") + "\n" + R::text(item, "time"), "QueueState")
            ->tinted(UIStyle::COLOR_STAMP_RED)
            ->wrapping();
    // The texts column takes the spare width, so this wrapping label needs a minimum width of its
    // own beside it.
    st->set_custom_minimum_size({150, 0});
    st->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  }
}

}  // namespace tv::ui
