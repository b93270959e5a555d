#pragma once
// The storage module's services the hub calls (see ui/gameplay/core/GameModule.h).
// "storage_change" goes through SectionChangeApplier.

#include <cstdint>

#include "ui/gameplay/core/GameModule.h"

namespace tv {

class IStorageSystem : public GameModule, public SectionChangeApplier {
 public:
  /// Advances the processing queue by real minutes (effects; {} for none).
  virtual Value advance_processing(const Value& state, int64_t minutes) const = 0;
  /// {used, capacity, overflow, overloaded, capacity_pct}.
  virtual Value storage_overload_snapshot(const Value& state) const = 0;
};

}  // namespace tv
