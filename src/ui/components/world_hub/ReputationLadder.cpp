/*
 * Lays out a fixed column once in the constructor, then refills its number label and its row of
 * stage cells on each apply_view. The two pointers kept from construction are the only link
 * between the steps, so new data touches nothing else in the column.
 */
#include "ui/components/world_hub/ReputationLadder.h"

#include "engine/core/Text.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/TextureRect.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/world_hub/HubIcon.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"

namespace tv::ui {

using R = ViewReads;

ReputationLadder::ReputationLadder() : KitWidget("ReputationLadder") {
  set_style(gfx::StyleBoxEmpty{});
  auto* column = make_child<gfx::VBoxContainer>("VBox");
  column->set_separation(10);
  column->make_child<gfx::TextureRect>(nullptr, "ProgressTexture")->hide();
  current_ = column->make_child<gfx::Label>("", "CurrentLabel");
  current_->set_font(UIStyle::sans_bold_font(), 32);
  current_->set_color(UIStyle::COLOR_INK);
  stages_ = column->make_child<gfx::HBoxContainer>("StagesContainer");
  stages_->set_separation(8);
}

void ReputationLadder::apply_view(const Value& data) {
  // A ready-made current_text wins; without it a current of 1250 reads "1250/3000", and a missing
  // one "0/3000".
  current_->set_text(R::text(data, "current_text", fmt("%d/3000", R::whole(data, "current", 0))));
  for (Node* child : stages_->get_children()) {
    // The deferred lambda shares ownership of the removed cell, so the cell outlives this call
    // instead of being destroyed inside the loop.
    std::shared_ptr<Node> held = stages_->remove_child(child);
    call_deferred([held] {});
  }
  for (const Value& stage : R::list(data, "stages")) {
    if (!stage.is_object()) continue;
    auto* cell = stages_->make_child<gfx::VBoxContainer>("StageCell");
    cell->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    cell->set_alignment(gfx::BoxAlignment::Center);
    const std::string name = R::text(stage, "name");
    // The first character of the name stands in the icon; a stage without an icon path keeps just
    // that.
    auto* icon = cell->make_child<HubIcon>("StageIcon", text_left(name, 1));
    icon->set_custom_minimum_size({40, 40});
    icon->set_disc_color(UIStyle::COLOR_OLD_WOOD);
    icon->set_h_size_flags(gfx::SIZE_SHRINK_CENTER);
    const std::string path = R::text(stage, "icon");
    if (!path.empty()) icon->set_picture(path, text_left(name, 1));
    auto* n = cell->make_child<gfx::Label>(name, "StageName");
    n->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_CAPTION);
    n->set_color(UIStyle::COLOR_INK);
    n->set_h_align(gfx::HAlign::Center);
    auto* t = cell->make_child<gfx::Label>(R::text(stage, "threshold_text"), "StageThreshold");
    t->set_font(UIStyle::serif_regular_font(), UIStyle::FONT_TIME);
    t->set_color(UIStyle::COLOR_MUD_WALL);
    t->set_h_align(gfx::HAlign::Center);
  }
}

}  // namespace tv::ui
