#pragma once
// WorkshopCraftsmanStrip: the workshop's row of craftsman cards: an unlocked
// one with portrait, name, efficiency and the "主事" seal when in charge; a
// locked one greyed with its note; and, while fewer than three are unlocked,
// a blank card that asks for one.
//
// Invariants: each show() replaces every card; it never dispatches: a tap on a
// card reports its command, the blank card reports a pick.
// Parts by name: CraftsmanCard_<id>/{Column/{Portrait, NameLabel, InfoLabel,
// EfficiencyLabel}, ChiefSeal}, BlankCraftsmanCard/Column/{Plus, PickLabel}.

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/HBoxContainer.h"

namespace tv::ui {

class WorkshopCraftsmanStrip : public gfx::HBoxContainer {
 public:
  WorkshopCraftsmanStrip();

  /// The view's `craftsmen`; returns the first unlocked one in charge (an empty map when none).
  Value show(const Value& craftsmen);

  Signal<const Value&> assign_requested;  // the card's command
  Signal<> pick_requested;
};

}  // namespace tv::ui
