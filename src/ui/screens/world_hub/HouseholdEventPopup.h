#pragma once
// HouseholdEventPopup: the household event that waits for the player's
// decision, shown over the hub with its options — the same options the home
// action bar carries — so the event can be settled from the hub itself
// (nothing else on the hub reaches them, and a pending event holds up the
// month and the rest). It emits the chosen option's command; its host
// dispatches it and frees the popup.
//
// Invariants: an option is a home action card whose command settles the
// event; a card without a command is skipped. Closing (the cross or the
// back key) emits closed and never frees the popup (the host does). While
// it shows, the guide's objective pointer is on its first open option (the
// hub's card beneath cannot be pressed) and goes back to the card after.
// Nodes by name: DialogPanel, TitleLabel, EventBody, OptionList,
// Option_<id>, CloseXButton.

#include <memory>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/Control.h"
#include "ui/components/kit/PopupShell.h"

namespace tv::gfx {
class Label;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class HouseholdEventPopup : public PopupShell {
 public:
  static constexpr const char* NODE_NAME = "HouseholdEventPopup";
  static constexpr const char* DEFAULT_TITLE = "院外有人叩门";
  static constexpr const char* DEFAULT_BODY = "这桩事须由你当场拿定主意。";

  /// The event's option cards of a home view: its actions that settle the
  /// pending event, else cards made from the event's own options.
  static Value option_cards(const Value& home_snapshot, const Value& home_view);

  HouseholdEventPopup();
  /// `event` is the pending event {id, title, body}; `options` its cards.
  void setup(const Value& event, const Value& options);

  Signal<const Value&> option_chosen;
  Signal<> closed;

 protected:
  void _exit_tree() override;

 private:
  gfx::Control* guide_pick_ = nullptr;
  Node* taken_over_ = nullptr;
  std::weak_ptr<void> taken_over_life_;
  gfx::Label* title_ = nullptr;
  gfx::Label* body_ = nullptr;
  gfx::VBoxContainer* options_ = nullptr;
};

}  // namespace tv::ui
