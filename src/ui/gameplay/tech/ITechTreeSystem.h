#pragma once
// The tech tree's services the hub calls (see ui/gameplay/core/GameModule.h).
// "tech_change" goes through SectionChangeApplier; research advances with the
// clock through TimeAdvancingModule.

#include "ui/gameplay/core/GameModule.h"

namespace tv {

class ITechTreeSystem : public GameModule, public SectionChangeApplier, public TimeAdvancingModule {
 public:
  /// A fresh `tech_tree` section for a restart with memory: the initial
  /// nodes plus every node whose "tech_" unlock flag survived in `unlocks`.
  virtual Value rebirth_state_from_unlocks(const Value& unlocks) const = 0;
};

}  // namespace tv
