#pragma once
// The roster module's services the hub calls (see ui/gameplay/core/GameModule.h).
// "roster_change" goes through SectionChangeApplier.

#include "ui/gameplay/core/GameModule.h"

namespace tv {

class IRosterSystem : public GameModule, public SectionChangeApplier {
 public:
  /// Job effects recomputed from the assignments; stored.
  virtual void refresh_runtime_effects(Value& state) const = 0;
  /// Members whose story unlock is open join; returns the ids that joined.
  virtual Value reconcile_story_unlocks(Value& state) const = 0;
};

}  // namespace tv
