#pragma once
// The venture module's services beyond the module protocol (see
// ui/gameplay/core/GameModule.h): the load-time migration of the `ventures`
// section. "venture_change" goes through SectionChangeApplier and the follow-ups
// of other commands through CommandObserver.

#include "ui/gameplay/core/GameModule.h"

namespace tv {

class IVentureSystem : public GameModule, public SectionChangeApplier, public CommandObserver {
 public:
  /// Brings a loaded state's `ventures` section to the current stage rules, in place.
  virtual void migrate_global_state(Value& state) const = 0;
};

}  // namespace tv
