#pragma once
// HuntingViewModel: the hunting page's view from a snapshot (the full one or
// the hunting screen's light one): the animal cards, the open hunt, the tools
// and the counters. Pure and static.

#include "engine/core/Value.h"

namespace tv {

class HuntingViewModel {
 public:
  /// {animals, active_session, tools, daily_attempts_remaining, hunting_skill,
  ///  injury_level, weather, energy, day}; a missing `hunting_overview` reads as empty.
  static Value build_view(const Value& snapshot);
};

}  // namespace tv
