/*
 * Builds a column of blank labels in the constructor, styles it at ready and fills it from a Value
 * in apply_view. The labels are reused from row to row, while the action button is made anew, so
 * action_ is null whenever the latest row has no usable action.
 */
#include "ui/components/cards/EmptyStateCard.h"

#include "engine/gfx/Label.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/buttons/ActionChoiceButton.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/KitWidget.h"

namespace tv::ui {

EmptyStateCard::EmptyStateCard() : KitWidget("EmptyStateCard") {
  auto* column = add_child(std::make_unique<gfx::VBoxContainer>("Column"));
  column->set_separation(10);
  // The card's own sizes (42, 26, 20): the font scaling takes them as bases like any other.
  icon_ = KitText::add(column, TextRole::Title, "", "IconLabel")
              ->tinted(UIStyle::COLOR_STAMP_RED)
              ->aligned(gfx::HAlign::Center);
  title_ = KitText::add(column, TextRole::Tag, "", "TitleLabel")->aligned(gfx::HAlign::Center);
  body_ = KitText::add(column, TextRole::Body, "", "BodyLabel")
              ->tinted(UIStyle::COLOR_MUD_WALL)
              ->wrapping()
              ->aligned(gfx::HAlign::Center);
  slot_ = column->add_child(std::make_unique<gfx::VBoxContainer>("ActionSlot"));
  slot_->hide();
}

void EmptyStateCard::_on_ready() {
  // These settings must be in place before apply_base_style reads them; set after it, they would
  // not show.
  content_margin = 18;
  corner_radius = 8;
  shadow_size = 5;
  apply_base_style();
  icon_->set_font_size(42);
  title_->set_font_size(26);
  body_->set_font_size(20);
}

void EmptyStateCard::apply_view(const Value& data) {
  icon_->set_text(get_string(data, "icon_text", DEFAULT_ICON));
  title_->set_text(get_string(data, "title", DEFAULT_TITLE));
  body_->set_text(get_string(data, "body", DEFAULT_BODY));
  if (action_ != nullptr) {
    slot_->remove_child(action_);
    // Cleared before the early return below, so action_button() can't hand out the removed button.
    action_ = nullptr;
  }
  const Value* action = find(data, "action");
  const bool has_action = action != nullptr && action->is_object() && !action->empty();
  slot_->set_visible(has_action);
  if (!has_action) return;
  // The compact flag is the card's own addition, so it goes on a copy and the caller's row stays
  // unchanged.
  Value card = *action;
  card["compact_layout"] = true;
  action_ = slot_->add_child(ActionChoiceButton::instantiate());
  action_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  action_->setup(card);
}

}  // namespace tv::ui
