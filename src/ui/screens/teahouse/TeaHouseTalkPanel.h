#pragma once
// TeaHouseTalkPanel: the tea house's talk below the guest book: the village
// talk summary and its entries, the four reputation actions and the card of
// the day's commission (accept, choose, hear how it ended).
//
// It reads only the view's `gossip` section and never dispatches: a pressed
// card goes to its page through `action_requested`, which settles it the way
// it settles the guest book's refresh card (a locked card explains itself).
//
// Invariants:
//  - Every setup replaces the whole content; a card pressed is a copy.
//  - The commission card shows only while the view carries one.
// Parts by name: GossipSummary, then in Body: TeaCommission/Column/{Head/{
// CommissionTitle, CommissionStatus}, CommissionBody, CommissionReward,
// CommissionActions/Action_<command type, "_" for ".">}, ReputationActions/Action_<command
// type>, GossipEntries/Entry.

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/PanelContainer.h"

namespace tv::gfx {
class Label;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class TeaHouseTalkPanel : public gfx::PanelContainer {
 public:
  static constexpr size_t MAX_ENTRIES = 4;

  TeaHouseTalkPanel();
  ~TeaHouseTalkPanel() override;

  /// Shows a view's `gossip` section.
  void setup(const Value& gossip);
  /// The player-facing word for a commission's status.
  static std::string status_text(const std::string& status);

  Signal<const Value&> action_requested;

 private:
  void add_commission(const Value& commission);
  void add_card_button(gfx::Control* parent, const Value& card, bool primary);

  gfx::Label* title_ = nullptr;
  gfx::Label* summary_ = nullptr;
  gfx::VBoxContainer* body_ = nullptr;
};

}  // namespace tv::ui
