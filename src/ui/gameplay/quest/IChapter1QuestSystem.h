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
};

}  // namespace tv
