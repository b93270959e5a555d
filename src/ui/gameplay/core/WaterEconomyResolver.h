#pragma once
// The household's two waters and the well. Muddy water (`dirty_water`) is for
// the fields first; clean well water (`clean_water`) is drunk first. The pool is
// their sum; the top-level `water` only mirrors it. Stateless except
// `reset_water_pool`, which rewrites that mirror in the state it is given.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Value.h"

namespace tv {

class WaterEconomyResolver {
 public:
  static constexpr const char* DIRTY_WATER = "dirty_water";
  static constexpr const char* CLEAN_WATER = "clean_water";
  static constexpr const char* DIRTY_WATER_NAME = "黄土浑水";
  static constexpr const char* CLEAN_WATER_NAME = "干净井水";

  /// Units a day: the village well at level 0, else base + level x per-level.
  static int64_t well_daily_supply(const Value& water_config, int64_t well_level);
  /// dirty_water + clean_water, each at least 0.
  static int64_t total_water(const Value& state);
  /// What total_water reads, and the stored total it is mirrored into.
  static const std::vector<std::string_view>& total_water_reads() {
    static const std::vector<std::string_view> reads = {"inventory", "water"};
    return reads;
  }
  /// Which single water pays an irrigation of `cost` (at least 1): muddy water
  /// when it covers the cost, else clean water; the two are never combined.
  static Value irrigation_supply(const Value& state, int64_t cost);
  static bool can_irrigate(const Value& state, int64_t cost);
  /// {inventory_change, used, shortage}: clean water first, then muddy.
  static Value drinking_supply(const Value& state, int64_t need);
  static bool can_consume(const Value& state, const std::string& item_id, int64_t amount);
  /// {item_id: amount}, an inventory change fragment.
  static Value water_delta(const std::string& item_id, int64_t amount);
  /// Sets the state's `water` to the pool total.
  static void reset_water_pool(Value& state);
};

}  // namespace tv
