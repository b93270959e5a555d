/*
 * Works out how much the well yields, which of the two inventory waters pays for a field and how a
 * drinking need is split between them. The queries read the state and answer with amounts or an
 * inventory change that the caller has to apply. reset_water_pool alone writes, so it has to run
 * after the inventory has changed, or the mirrored total goes stale.
 */
#include "ui/gameplay/core/WaterEconomyResolver.h"

#include <algorithm>

namespace tv {

namespace {

// A negative stock counts as zero, so a debt in one water never eats into the other.
int64_t held(const Value& state, const char* item_id) {
  return std::max<int64_t>(0, get_int(dict_ref(state, "inventory"), item_id));
}

Value irrigation_answer(bool available, const char* item_id, const char* name, int64_t amount) {
  return Value{{"available", available},
               {"source", "inventory"},
               {"item_id", item_id},
               {"name", name},
               {"amount", amount}};
}

}  // namespace

int64_t WaterEconomyResolver::well_daily_supply(const Value& water_config, int64_t well_level) {
  const int64_t level = std::max<int64_t>(0, well_level);
  if (level == 0) return std::max<int64_t>(0, get_int(water_config, "village_well_daily_supply", 3));
  const int64_t base = std::max<int64_t>(0, get_int(water_config, "base_daily_supply", 5));
  const int64_t per_level = std::max<int64_t>(0, get_int(water_config, "well_daily_supply_per_level", 2));
  // With the defaults, level 1 gives 5 + 1 x 2 = 7 and level 3 gives 11; level 0 has already left
  // with the village well's 3.
  return base + level * per_level;
}

int64_t WaterEconomyResolver::total_water(const Value& state) {
  return held(state, DIRTY_WATER) + held(state, CLEAN_WATER);
}

Value WaterEconomyResolver::irrigation_supply(const Value& state, int64_t cost) {
  // A cost of zero or less still asks for one unit, so empty stores refuse it.
  const int64_t needed = std::max<int64_t>(1, cost);
  const int64_t dirty = held(state, DIRTY_WATER);
  const int64_t clean = held(state, CLEAN_WATER);
  if (dirty >= needed) return irrigation_answer(true, DIRTY_WATER, DIRTY_WATER_NAME, dirty);
  if (clean >= needed) return irrigation_answer(true, CLEAN_WATER, CLEAN_WATER_NAME, clean);
  // With dirty 2, clean 3 and cost 4 the answer is unavailable with amount 2: a refusal reports
  // the muddy stock even when there is more clean water.
  return irrigation_answer(false, DIRTY_WATER, DIRTY_WATER_NAME, dirty);
}

bool WaterEconomyResolver::can_irrigate(const Value& state, int64_t cost) {
  return get_bool(irrigation_supply(state, cost), "available");
}

Value WaterEconomyResolver::drinking_supply(const Value& state, int64_t need) {
  const int64_t wanted = std::max<int64_t>(0, need);
  const int64_t clean_used = std::min(held(state, CLEAN_WATER), wanted);
  // Need 5 with clean 3 and dirty 1 gives changes of -3 and -1, used 4 and shortage 1.
  const int64_t dirty_used = std::min(held(state, DIRTY_WATER), wanted - clean_used);
  Value change = Value::object();
  if (clean_used != 0) change[CLEAN_WATER] = -clean_used;
  if (dirty_used != 0) change[DIRTY_WATER] = -dirty_used;
  const int64_t used = clean_used + dirty_used;
  return Value{{"inventory_change", change}, {"used", used}, {"shortage", wanted - used}};
}

bool WaterEconomyResolver::can_consume(const Value& state, const std::string& item_id, int64_t amount) {
  // A negative amount counts as zero and so passes.
  return std::max<int64_t>(0, get_int(dict_ref(state, "inventory"), item_id)) >= std::max<int64_t>(0, amount);
}

Value WaterEconomyResolver::water_delta(const std::string& item_id, int64_t amount) {
  return Value{{item_id, amount}};
}

void WaterEconomyResolver::reset_water_pool(Value& state) {
  if (!state.is_object()) return;
  state["water"] = total_water(state);
}

}  // namespace tv
