#pragma once
// HubContextStrip: the row of context action cards under the hub's scene
// ("ContextActionStrip"): four wide cards ("ContextAction1" …), each showing
// one action of the hub view's strip for the current layer with its icon,
// title and cost, and the cards it does not need hidden.
//
// Invariants: a tap on a card raises action_selected with that card's action
// (locked ones too: the hub explains them); every setup registers each shown
// card as the guide target "hub_action_<id>".

#include <string>
#include <vector>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/HBoxContainer.h"

namespace tv::ui {

class ActionChoiceButton;

class HubContextStrip : public gfx::HBoxContainer {
 public:
  static constexpr const char* NODE_NAME = "ContextActionStrip";
  static constexpr int CARDS = 4;
  static constexpr const char* CARD_TEXTURE = "assets/images/world_hub/interact/choice_card_wide.png";

  /// The icon of an action: its own, else its id's, else the knowledge seal.
  static std::string action_icon(const Value& action);

  HubContextStrip();

  /// Shows `actions` (a list of action dictionaries) on the cards, in order.
  void setup(const Value& actions);

  Signal<const Value&> action_selected;

 private:
  void apply_card_look(ActionChoiceButton* button, const Value& action);

  std::vector<ActionChoiceButton*> cards_;
};

}  // namespace tv::ui
