#include "ui/components/cards/EmptyStateCard.h"

#include "engine/gfx/Label.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/buttons/ActionChoiceButton.h"

namespace tv::ui {

EmptyStateCard::EmptyStateCard() : BaseParchmentCard("EmptyStateCard") {
  auto* column = add_child(std::make_unique<gfx::VBoxContainer>("Column"));
  column->set_separation(10);
  auto label = [column](const char* name) {
    auto* l = column->add_child(std::make_unique<gfx::Label>("", name));
    l->set_h_align(gfx::HAlign::Center);
    return l;
  };
  icon_ = label("IconLabel");
  title_ = label("TitleLabel");
  body_ = label("BodyLabel");
  slot_ = column->add_child(std::make_unique<gfx::VBoxContainer>("ActionSlot"));
  slot_->hide();
}

void EmptyStateCard::_ready() {
  content_margin = 18;
  corner_radius = 8;
  shadow_size = 5;
  apply_base_style();
  icon_->set_font(UIStyle::brush_title_font(), 42);
  icon_->set_color(UIStyle::COLOR_STAMP_RED);
  title_->set_font(UIStyle::sans_bold_font(), 26);
  title_->set_color(UIStyle::COLOR_INK);
  body_->set_font(UIStyle::serif_regular_font(), 20);
  body_->set_color(UIStyle::COLOR_MUD_WALL);
  body_->set_autowrap(true);
  if (has_pending_) {
    has_pending_ = false;
    apply(pending_);
    pending_ = Value();
  } else {
    apply(Value::object());
  }
}

void EmptyStateCard::setup(const Value& data) {
  const Value row = data.is_object() ? data : Value::object();
  if (!is_node_ready()) {
    pending_ = row;
    has_pending_ = true;
    return;
  }
  apply(row);
}

void EmptyStateCard::apply(const Value& data) {
  icon_->set_text(get_string(data, "icon_text", DEFAULT_ICON));
  title_->set_text(get_string(data, "title", DEFAULT_TITLE));
  body_->set_text(get_string(data, "body", DEFAULT_BODY));
  if (action_ != nullptr) {
    slot_->remove_child(action_);
    action_ = nullptr;
  }
  const Value* action = find(data, "action");
  const bool has_action = action != nullptr && action->is_object() && !action->empty();
  slot_->set_visible(has_action);
  if (!has_action) return;
  Value card = *action;
  card["compact_layout"] = true;
  action_ = slot_->add_child(ActionChoiceButton::instantiate());
  action_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  action_->setup(card);
}

}  // namespace tv::ui
