/*
 * Turns the options of a pending event into action cards and shows them as buttons in a dialog
 * over the hub. The static card builder needs no popup; its array has the form setup takes as
 * options. The constructor leaves the option list empty, setup fills it, and a pressed option
 * leaves through option_chosen as a bare command. setup and _exit_tree share the borrowed guide
 * target: the first takes it over, the second hands it back.
 */
#include "ui/screens/world_hub/HouseholdEventPopup.h"

#include "engine/gfx/Button.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/buttons/ActionChoiceButton.h"
#include "ui/components/kit/HomePopupStyle.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/PopupShell.h"
#include "ui/guide_targets/GuideTargetIds.h"
#include "ui/guide_targets/GuideTargetRegistry.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"

namespace tv::ui {
namespace {

using R = ViewReads;

// Recognises a card by its command type alone, whatever its id, title or state says.
bool settles_event(const Value& card) {
  return R::text(R::section(card, "command"), "type") == "chapter1.resolve_event";
}

}  // namespace

// Walks the event's own options, so they decide the order and number of the cards, and the two
// action lists only supply content. An event without options gives an empty array.
Value HouseholdEventPopup::option_cards(const Value& home_snapshot, const Value& home_view) {
  const Value& event = R::section(R::section(home_snapshot, "chapter1_phase"), "pending_event");
  const std::string event_id = R::text(event, "id");
  // The bar's own card of a choice carries the stage it was offered in; the
  // view's card comes next; a card made from the event's option last.
  auto card_of = [&](const Value& list, const std::string& choice) -> const Value* {
    if (!list.is_array()) return nullptr;
    for (const Value& card : list) {
      if (!card.is_object() || !settles_event(card)) continue;
      const Value& command = R::section(card, "command");
      // A command that names no event counts as belonging to the pending one, because the read
      // falls back to event_id. One that names another event is passed over even when the choice
      // matches.
      if (R::text(command, "event_id", event_id) == event_id && R::text(command, "choice_id") == choice)
        return &card;
    }
    return nullptr;
  };
  Value out = Value::array();
  for (const Value& option : R::list(event, "options")) {
    if (!option.is_object()) continue;
    const std::string choice = R::text(option, "id");
    const Value* found = card_of(R::list(home_snapshot, "actions"), choice);
    if (found == nullptr) found = card_of(R::list(home_view, "actions"), choice);
    if (found != nullptr) {
      out.push_back(*found);
      continue;
    }
    // For event e1 and choice a the card gets the id chapter1_e1_a. It is primary only while out
    // is still empty: if the first option was copied from a list, a second one made here is
    // secondary.
    out.push_back(Value{
        {"id", "chapter1_" + event_id + "_" + choice},
        {"title", R::text(option, "title", "落笔处置")},
        {"description", R::shorten(R::text(option, "desc", "按眼下情势处置。"))},
        {"type", out.empty() ? "primary" : "secondary"},
        {"state", "available"},
        {"icon_text", "决"},
        {"command", {{"type", "chapter1.resolve_event"}, {"event_id", event_id}, {"choice_id", choice}}}});
  }
  return out;
}

HouseholdEventPopup::HouseholdEventPopup() : PopupShell(NODE_NAME) {
  dismissed.connect(this, [this] { closed.emit(); });
  auto* margin = make_child<gfx::MarginContainer>("CenterMargin");
  margin->set_full_rect();
  margin->set_margin(gfx::Side::Left, 64);
  margin->set_margin(gfx::Side::Right, 64);
  margin->set_margin(gfx::Side::Top, 240);
  margin->set_margin(gfx::Side::Bottom, 200);
  margin->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* panel = margin->make_child<gfx::PanelContainer>("DialogPanel");
  panel->set_style(HomePopupStyle::dialog_panel(28));
  panel->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  auto* column = panel->make_child<gfx::VBoxContainer>("DialogColumn");
  column->set_separation(18);
  auto* header = column->make_child<gfx::HBoxContainer>("HeaderRow");
  title_ =
      KitText::add(header, TextRole::Title, DEFAULT_TITLE, "TitleLabel")->sized(52)->wrapping()->expanding();
  add_close_button(header, "CloseXButton");
  KitText::add(column, TextRole::Tag, "当日急报", "EventEyebrow")->tinted(UIStyle::COLOR_FAMINE_RED);
  body_ = KitText::add(column, TextRole::Body, DEFAULT_BODY, "EventBody")
              ->tinted(UIStyle::COLOR_OLD_WOOD)
              ->wrapping();
  options_ = column->make_child<gfx::VBoxContainer>("OptionList");
  options_->set_separation(12);
}

// Can run again on the same popup: the buttons are replaced, while the hub card remembered by the
// first run is kept.
void HouseholdEventPopup::setup(const Value& event, const Value& options) {
  title_->set_text(R::text(event, "title", DEFAULT_TITLE));
  body_->set_text(R::text(event, "body", DEFAULT_BODY));
  GuideTargetRegistry& guide = GuideTargetRegistry::widgets();
  // The guide has to let go of the old pick before the loop below removes that button from the
  // list.
  if (guide_pick_ != nullptr) guide.unregister_target(guide_ids::MAINLINE_ACTION, guide_pick_);
  guide_pick_ = nullptr;
  for (Node* child : options_->get_children()) options_->remove_child(child);
  ActionChoiceButton* first_open = nullptr;
  for (const Value& card : options.is_array() ? options : Value::array()) {
    if (!card.is_object() || R::section(card, "command").empty()) continue;
    std::unique_ptr<ActionChoiceButton> made = ActionChoiceButton::instantiate();
    made->set_name("Option_" + R::text(card, "id"));
    ActionChoiceButton* button = options_->add_child(std::move(made));
    button->setup(card);
    button->action_selected.connect(
        this, [this](const Value& data) { option_chosen.emit(R::section(data, "command")); });
    // Closed and disabled cards are still shown, but the guide passes over them: with closed,
    // open, open it points at the second.
    if (first_open == nullptr && !R::closed_state(R::text(card, "state")) &&
        R::text(card, "type") != "disabled")
      first_open = button;
  }
  if (first_open == nullptr) return;
  if (taken_over_ == nullptr) {
    // The hub's own card lies under this popup: it gets the pointer back after.
    taken_over_ = guide.get_registered_target(guide_ids::MAINLINE_ACTION);
    taken_over_life_ = taken_over_ != nullptr ? taken_over_->lifetime() : std::weak_ptr<void>{};
  }
  guide.register_target(guide_ids::MAINLINE_ACTION, first_open);
  guide_pick_ = first_open;
}

void HouseholdEventPopup::_exit_tree() {
  PopupShell::_exit_tree();
  if (guide_pick_ == nullptr) return;
  GuideTargetRegistry& guide = GuideTargetRegistry::widgets();
  guide.unregister_target(guide_ids::MAINLINE_ACTION, guide_pick_);
  // The hub's card may have been destroyed while the popup was up, so its lifetime token is
  // checked before the raw pointer is used. A target registered by someone else in the meantime is
  // left in place.
  if (!taken_over_life_.expired() && guide.get_registered_target(guide_ids::MAINLINE_ACTION) == nullptr)
    guide.register_target(guide_ids::MAINLINE_ACTION, taken_over_);
  guide_pick_ = nullptr;
  taken_over_ = nullptr;
}

}  // namespace tv::ui
