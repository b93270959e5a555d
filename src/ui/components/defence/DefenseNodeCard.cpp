/*
 * Stacks three labels on a paper panel in the constructor and lets setup write their texts, so
 * setup can be called at any time and as often as needed.
 */
#include "ui/components/defence/DefenseNodeCard.h"

#include "engine/gfx/Label.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"

namespace tv::ui {

DefenseNodeCard::DefenseNodeCard() : PanelContainer("DefenseNodeCard") {
  set_style(PaperPanel::parchment(UIStyle::COLOR_INK, UIStyle::COLOR_DEFENCE_NODE_PAPER, 16));
  auto* column = add_child(std::make_unique<gfx::VBoxContainer>("Column"));
  column->set_separation(6);
  name_ = column->add_child(std::make_unique<gfx::Label>("", "NodeName"));
  name_->set_font(UIStyle::serif_bold_font(), UIStyle::FONT_SECTION_TITLE);
  name_->set_color(UIStyle::COLOR_INK);
  level_ = column->add_child(std::make_unique<gfx::Label>("", "NodeLevel"));
  level_->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_MIN_READABLE);
  level_->set_color(UIStyle::COLOR_MUD_WALL);
  description_ = column->add_child(std::make_unique<gfx::Label>("", "NodeDescription"));
  description_->set_font(UIStyle::serif_regular_font(), UIStyle::FONT_MIN_READABLE);
  description_->set_color(UIStyle::COLOR_INK);
  description_->set_autowrap(true);
  // Filling from an empty object puts the defaults in place, so a card that is never set up reads
  // "拒马", "Lv.1" and the default line.
  setup(Value::object());
}

// Writes all three labels on each call: a key missing from a later row goes back to its default
// and does not keep the previous work's text.
void DefenseNodeCard::setup(const Value& data) {
  using R = ViewReads;
  name_->set_text(R::text(data, "node_name", "拒马"));
  level_->set_text(R::text(data, "level", "Lv.1"));
  description_->set_text(R::text(data, "description", "拖慢敌人冲锋。"));
}

}  // namespace tv::ui
