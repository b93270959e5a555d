#pragma once
// The squad module's services the hub calls (see ui/gameplay/core/GameModule.h).
// Its change key "squad_change" goes through SectionChangeApplier.

#include "ui/gameplay/core/GameModule.h"

namespace tv {

class ISquadSystem : public GameModule, public SectionChangeApplier {
 public:
  /// Opens the formation slots the current prestige allows (never locks one);
  /// writes the squad section only when something changed.
  virtual void refresh_slots_by_prestige(Value& state) const = 0;
};

}  // namespace tv
