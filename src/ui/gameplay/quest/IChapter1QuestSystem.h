#pragma once
// The quest module's services beyond the module protocol (see
// ui/gameplay/core/GameModule.h): what a completed quest leaves behind, which
// loading restores for saves that predate it.

#include "ui/gameplay/core/GameModule.h"

namespace tv {

class IChapter1QuestSystem : public GameModule, public CommandObserver, public StateReconciler {
 public:
  /// The story flags the completed quests set ({} or a list).
  virtual Value flags_for_completed(const Value& completed_ids) const = 0;
  /// The unlocks the completed quests grant.
  virtual Value unlocks_for_completed(const Value& completed_ids) const = 0;
  /// False when the overview of `state` would not replay the action log (no
  /// quest it replays for is open), so a longer log leaves it as it is.
  virtual bool overview_reads_action_log(const Value& /*state*/) const { return true; }
};

}  // namespace tv
