#pragma once
// ManorLevelEffects: a manor building's level turned into a few concrete
// effects (daily water, beds, unrest or bandit relief, labour income, storage
// load, wall durability, an opened feature), set side by side for the current
// level and the level its next upgrade reaches. The amounts come from the same
// data keys the household economy, the roster, the storage load and the raid's
// starting wall read, so the comparison shows what an upgrade changes in play.
//
// Static rules, no state. A building outside the eleven known ids gives two
// empty lists; a missing data key takes its default.

#include <cstdint>
#include <string>

#include "engine/core/Value.h"

namespace tv {

class ManorLevelEffects {
 public:
  /// {"current": rows, "next": rows}; each row exactly {label, value_text, delta_text}.
  /// `balance` is the whole balance data, `roster_config` the roster data.
  static Value build_comparison(const Value& balance, const Value& roster_config,
                                const std::string& building_id, int64_t current_level, int64_t target_level);
  /// The level rows of one building at one level (with `value`, `delta_unit`, `unlock`).
  static Value level_rows(const Value& balance, const Value& roster_config, const std::string& building_id,
                          int64_t level);
};

}  // namespace tv
