#pragma once
// The xinhuo module's services the hub calls (see ui/gameplay/core/GameModule.h).
// "xinhuo_change" goes through SectionChangeApplier; it observes commands.

#include "ui/gameplay/core/GameModule.h"

namespace tv {

class IXinhuoSystem : public GameModule, public SectionChangeApplier, public CommandObserver {
 public:
  /// Once activated, the starter items the inventory lacks as effects
  /// ({"inventory_ensure_min": {item id: quantity}}), {} when none; the hub
  /// applies them through its inventory road.
  virtual Value reconcile_starter_items(const Value& state) const = 0;
};

}  // namespace tv
