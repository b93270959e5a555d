#pragma once
// The hunting module's service the hub reads beside its overview: what the
// home's collection panel shows of the hunt, without the whole overview.

#include "ui/gameplay/core/GameModule.h"

namespace tv {

class IHuntingSystem : public GameModule {
 public:
  /// The overview's `daily_attempts_remaining` and, of each of its `animals`,
  /// `unlocked`, `available` and `blocked_text`: the same values, in order.
  virtual Value collection_snapshot(const Value& state) const = 0;
};

}  // namespace tv
