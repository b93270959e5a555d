/*
 * Lists talk entries under a title. Each refill empties the list and adds one row per entry, which
 * reads its own fields from the record it is given.
 */
#include "ui/components/world_hub/GossipFeed.h"

#include "engine/gfx/Label.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/world_hub/GossipEntryItem.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"

namespace tv::ui {

using R = ViewReads;

GossipFeed::GossipFeed() : KitWidget("GossipFeed") {
  set_style(PaperPanel::parchment(UIStyle::COLOR_OLD_WOOD, UIStyle::COLOR_GOSSIP_PAPER, 20));
  auto* column = make_child<gfx::VBoxContainer>("VBox");
  column->set_separation(12);
  title_ = column->make_child<gfx::Label>(DEFAULT_TITLE, "TitleLabel");
  title_->set_font(UIStyle::brush_title_font(), 36);
  title_->set_color(UIStyle::COLOR_INK);
  list_ = column->make_child<gfx::VBoxContainer>("EntryList");
  list_->set_separation(10);
}

void GossipFeed::apply_view(const Value& data) {
  title_->set_text(R::text(data, "title", DEFAULT_TITLE));
  for (Node* child : list_->get_children()) {
    // Holding the removed row in a deferred call puts off its destruction until that call has run,
    // so a refill does not destroy rows on the spot.
    std::shared_ptr<Node> held = list_->remove_child(child);
    call_deferred([held] {});
  }
  for (const Value& entry : R::list(data, "entries")) {
    // An entry that is not an object gets no row.
    if (!entry.is_object()) continue;
    GossipEntryItem* row = list_->add_child(std::make_unique<GossipEntryItem>());
    row->setup(entry);
  }
}

}  // namespace tv::ui
