#pragma once
// Services of the reputation module that the hub and other modules call
// besides the module protocol (prestige for the squad's slot refresh, the
// gossip lines of the snapshot).

#include <cstdint>
#include <string>

#include "ui/gameplay/core/GameModule.h"

namespace tv {

class IReputationSystem : public GameModule {
 public:
  /// The stored prestige when it is 0 or more, else derived from the village attitude.
  virtual int64_t prestige_from_state(const Value& state) const = 0;
  /// "败家子", "名声初显", "名声小有" or "庄园主".
  virtual std::string prestige_stage(int64_t prestige) const = 0;
  /// Milestone lines first, then the villagers' lines.
  virtual Value generate_gossip(const Value& state) const = 0;
};

}  // namespace tv
