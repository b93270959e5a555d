#pragma once
// FoodOverview: what the household can eat and for how many days, the
// `food_overview` read model of the snapshots.
//
// Pure: reads the state and the hub's item table (id -> record) and never
// writes. Food kinds and values come from FoodEconomyResolver, so the overview
// counts food exactly as the daily settlement does.

#include "engine/core/Value.h"
#include "ui/gameplay/core/GameModule.h"

namespace tv {

class FoodOverview {
 public:
  /// What `build` reads.
  static const SectionReads& sections_read() {
    static const SectionReads reads = {"grain_sheng", "inventory", "economy"};
    return reads;
  }
  static constexpr const char* DEFAULT_NAME = "口粮";

  /// {grain_sheng, total_food_jin, total_meals, total_food_value, daily_need,
  ///  food_days, items, conversion_notes}.
  static Value build(const Value& state, const Value& items);
  /// {item_id, name, value_per_jin} for the four staple foods that have a value.
  static Value conversion_notes(const Value& items);
};

}  // namespace tv
