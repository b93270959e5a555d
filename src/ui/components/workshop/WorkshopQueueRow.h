#pragma once
// WorkshopQueueRow: the workshop's queue band, at most three cards side by
// side: an idle slot ("点击添加配方", the temporary slot with its tag), the
// lapsed temporary slot with its rewarded entry, or a job with its icon, name,
// state, time and progress.
//
// Invariants: each show() replaces every card; cards are named QueueCard1..3;
// a card narrower than 340 design units takes the compact layout. The row
// never dispatches: a tap on an idle card and the lapsed slot's entry are
// reported through the signals.
// Parts by name: QueueCard<n>/Column/{Plus, AddLabel, AdTag, LapsedLabel,
// QueueSlotEntry, Head/{Icon, Texts/{NameLabel, StateLabel}}, TimeLabel, Progress}.

#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/HBoxContainer.h"

namespace tv::ui {

class WorkshopQueueRow : public gfx::HBoxContainer {
 public:
  static constexpr float BAND = 811;
  static constexpr const char* SLOT_KIND = "workshop_queue_slot";

  WorkshopQueueRow();

  /// The view's `queue` rows; locked rows other than the temporary slot are left out.
  void show(const Value& queue);

  Signal<> idle_card_pressed;
  Signal<> slot_reward_requested;
  Signal<const std::string&> ad_entry_exposed;
};

}  // namespace tv::ui
