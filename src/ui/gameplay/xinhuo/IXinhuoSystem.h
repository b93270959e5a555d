#pragma once
// The xinhuo module's services the hub calls (see ui/gameplay/core/GameModule.h).
// "xinhuo_change" goes through SectionChangeApplier; it observes commands.

#include "ui/gameplay/core/GameModule.h"

namespace tv {

class IXinhuoSystem : public GameModule, public SectionChangeApplier, public CommandObserver {
 public:
  /// Once activated, raises each starter item in the inventory to its quantity.
  virtual void reconcile_starter_items(Value& state) const = 0;
};

}  // namespace tv
