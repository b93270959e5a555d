/*
 * Turns item records into food value, storage load and daily need, and works out which stock a
 * meal uses up. The kind tests read the record's inventory unit, food_value picks the matching
 * worth per unit, and the totals, the days of food and deduct_food_value build on that.
 * FoodValueTable and StorageLoadTable read the same rules once for a whole item table, so that
 * later sums cost one lookup an entry. No function here changes the state it is given:
 * deduct_food_value answers with an effects fragment of negative amounts, which the caller has to
 * apply.
 */
#include "ui/gameplay/core/FoodEconomyResolver.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "engine/core/KeyFinder.h"

namespace tv {

namespace {

// One shared empty object, so that item_record can return a reference for a missing id too.
const Value& empty_record() {
  static const Value empty = Value::object();
  return empty;
}

// Whole units needed to cover `remaining` at `per_unit` each. The small slack
// keeps float noise (0.6 / 0.2 = 3.0000000000000004) from costing an extra unit.
int64_t units_to_cover(double remaining, double per_unit) {
  // Needs per_unit above 0, which consume checks first. 2.5 at 1.0 each gives 3; a remaining of 0
  // gives ceil(-1e-9), which casts to 0, so nothing is taken.
  return static_cast<int64_t>(std::ceil(remaining / per_unit - 1e-9));
}

}  // namespace

Value FoodEconomyResolver::default_needs() {
  return Value{{"family_adult", NEED_FAMILY_ADULT},
               {"family_child", NEED_FAMILY_CHILD},
               {"resident", NEED_RESIDENT},
               {"worker", NEED_WORKER},
               {"guard", NEED_GUARD},
               {"sick", NEED_SICK}};
}

Value FoodEconomyResolver::build_item_table(const Value& catalog) {
  const Value* list = find(catalog, "items");
  if (list == nullptr || !list->is_array()) {
    return catalog.is_object() ? catalog : Value::object();
  }
  Value table = Value::object();
  // Room up front: a growing table would copy every record already in it.
  reserve_members(table, list->size());
  for (const Value& entry : *list) {
    if (!entry.is_object()) continue;
    table[get_string(entry, "id")] = entry;
  }
  return table;
}

// The reference points into `items` or at the shared empty record, so it holds no longer than the
// table does.
const Value& FoodEconomyResolver::item_record(const Value& items, const std::string& item_id) {
  const Value* record = find(items, item_id);
  return (record != nullptr && record->is_object()) ? *record : empty_record();
}

bool FoodEconomyResolver::is_weight_food(const Value& item) {
  return get_string(item, "inventory_unit") == "jin";
}

bool FoodEconomyResolver::is_meal_food(const Value& item) {
  return get_string(item, "inventory_unit") == "meal";
}

bool FoodEconomyResolver::is_unit_food(const Value& item) {
  const std::string unit = get_string(item, "inventory_unit");
  // A piece or jar without a positive food value is goods, not food, and stays out of the totals.
  return (unit == "unit" || unit == "jar") && get_float(item, "food_value_per_unit") > 0.0;
}

bool FoodEconomyResolver::is_food(const Value& item) {
  return is_weight_food(item) || is_meal_food(item) || is_unit_food(item);
}

int64_t FoodEconomyResolver::storage_load(int64_t amount, const Value& item) {
  return StorageLoadTable::load_by(StorageLoadTable::rule_of(item), amount);
}

StorageLoadTable::Rule StorageLoadTable::rule_of(const Value& item) {
  int64_t per_slot = get_int(item, "storage_jin_per_slot", 50);
  // The units key wins over the jin key when both are there; the jin figure, or 50, is then its
  // fallback. Both parts of the rule are held at 1 or more, so load_by never divides by 0.
  if (has(item, "storage_units_per_slot")) per_slot = get_int(item, "storage_units_per_slot", per_slot);
  return {std::max<int64_t>(1, per_slot), std::max<int64_t>(1, get_int(item, "slot_weight", 1))};
}

int64_t StorageLoadTable::load_by(const Rule& rule, int64_t amount) {
  if (amount <= 0) return 0;
  // Division rounded up: 51 units at 50 a slot give (51 + 49) / 50 = 2 slots, and with a slot
  // weight of 2 a load of 4.
  return ((amount + rule.per_slot - 1) / rule.per_slot) * rule.weight;
}

StorageLoadTable::StorageLoadTable(const Value& items) {
  if (!items.is_object()) return;
  _rules.reserve(items.size());
  for (const auto& [id, item] : items.items())
    _rules.emplace(id, rule_of(item.is_object() ? item : Value::object()));
}

int64_t StorageLoadTable::load(std::string_view id, int64_t amount) const {
  if (amount <= 0) return 0;
  const auto found = _rules.find(id);
  return load_by(found != _rules.end() ? found->second : _unknown, amount);
}

int64_t FoodEconomyResolver::ration_cost_jin(const Value& item) {
  return std::max<int64_t>(1, get_int(item, "ration_jin", 1));
}

double FoodEconomyResolver::ration_value_per_jin(const Value& item) {
  return std::max(0.0, get_float(item, "ration_value_per_jin"));
}

double FoodEconomyResolver::food_value(double amount, const Value& item) {
  const double units = std::max(0.0, amount);
  double per_unit = 0.0;
  if (is_meal_food(item)) {
    per_unit = get_float(item, "food_value_per_meal");
  } else if (is_unit_food(item)) {
    per_unit = get_float(item, "food_value_per_unit");
  } else {
    // Takes every record that is neither meal nor unit food, so goods that are no food land here
    // too; callers that must leave them out ask is_food first.
    per_unit = get_float(item, "ration_value_per_jin");
  }
  return units * std::max(0.0, per_unit);
}

int64_t FoodEconomyResolver::available_weight(const Value& state, const std::string& item_id,
                                              const std::string& /*purpose*/) {
  return std::max<int64_t>(0, get_int(dict_ref(state, "inventory"), item_id));
}

std::string FoodEconomyResolver::meal_slot(int64_t hours_passed) {
  // 0 to 3 is morning, 4 to 7 noon, 8 and later evening.
  if (hours_passed <= 3) return "morning";
  if (hours_passed <= 7) return "noon";
  return "evening";
}

double FoodEconomyResolver::household_daily_need(double family_adults, double family_children) {
  return std::max(0.0, family_adults * NEED_FAMILY_ADULT + family_children * NEED_FAMILY_CHILD);
}

double FoodEconomyResolver::population_daily_need(const Value& population) {
  auto count = [&](const char* key) {
    return static_cast<double>(std::max<int64_t>(0, get_int(population, key)));
  };
  return count("sick") * NEED_SICK + count("guards") * NEED_GUARD + count("workers") * NEED_WORKER +
         (count("refugees") + count("craftsmen") + count("stewards")) * NEED_RESIDENT;
}

double FoodEconomyResolver::total_food_value(const Value& inventory, const Value& items) {
  if (!inventory.is_object()) return 0.0;
  double total = 0.0;
  KeyFinder catalogue(items);  // a wide store is never searched item by item
  for (const auto& [id, amount] : inventory.items()) {
    const Value* record = catalogue.find(id);
    if (record == nullptr || !record->is_object()) continue;  // what the catalogue lacks is no food
    const Value& item = *record;
    if (!is_food(item)) continue;
    total += food_value(static_cast<double>(as_int(amount)), item);
  }
  return total;
}

FoodValueTable::FoodValueTable(const Value& items) {
  if (!items.is_object()) return;
  _per_unit.reserve(items.size());
  for (const auto& [id, item] : items.items()) {
    if (!item.is_object() || !FoodEconomyResolver::is_food(item)) continue;
    // food_value(1.0) is the per-unit worth, floored at 0, exactly as each entry takes it.
    _per_unit.emplace(id, FoodEconomyResolver::food_value(1.0, item));
  }
}

double FoodValueTable::total(const Value& inventory) const {
  if (!inventory.is_object()) return 0.0;
  double total = 0.0;
  for (const auto& [id, amount] : inventory.items()) {
    const auto found = _per_unit.find(std::string_view(id));
    if (found == _per_unit.end()) continue;
    // Floors a negative count at 0 as food_value does, and walks the inventory in the same order,
    // so the float sum matches total_food_value exactly.
    total += std::max(0.0, static_cast<double>(as_int(amount))) * found->second;
  }
  return total;
}

double FoodEconomyResolver::food_days(const Value& inventory, const Value& items, double daily_need) {
  // The floor of 0.1 keeps a need of 0 from dividing by zero: food worth 5 then reads as 50 days.
  return total_food_value(inventory, items) / std::max(0.1, daily_need);
}

double FoodEconomyResolver::processing_value_ratio(const Value& recipe, const Value& items) {
  auto map_value = [&](const char* key) {
    double total = 0.0;
    const Value& map = dict_ref(recipe, key);
    for (const auto& [id, amount] : map.items()) {
      total += food_value(as_float(amount), item_record(items, id));
    }
    return total;
  };
  const double input = map_value("input");
  if (input <= 0.0) return 0.0;
  return map_value("output") / input;
}

double FoodEconomyResolver::available_food_value(const Value& state, const Value& items) {
  return std::max(0.0, get_float(state, "grain_sheng")) +
         total_food_value(dict_ref(state, "inventory"), items);
}

Value FoodEconomyResolver::default_grain_consumption_order() {
  return Value::array({"wild_roots", "reed_root", "radish", "sweet_potato", "processed_wild_roots",
                       "millet_grain", "dried_sweet_potato", "dried_meat", "military_ration"});
}

Value FoodEconomyResolver::deduct_food_value(const Value& state, double need, const Value& items,
                                             const Value& preferred_order) {
  Value answer = Value::object();
  const double wanted = std::max(0.0, need);
  // Grain goes first and may cover a part: with a need of 5 and 3 sheng on hand the change is -3
  // and 2 is left for the items.
  const double grain_taken = std::min(std::max(0.0, get_float(state, "grain_sheng")), wanted);
  if (grain_taken > 0.0) answer["resource_change"] = Value{{"grain_sheng", -grain_taken}};
  double remaining = std::max(0.0, wanted - grain_taken);

  Value stock = Value::object();
  // A working copy, so that an id named twice in the order finds only what its first turn left.
  for (const auto& [id, amount] : dict_ref(state, "inventory").items()) stock[id] = as_int(amount);
  Value used = Value::object();

  auto consume = [&](const std::string& id) {
    const Value& item = item_record(items, id);
    const double per_unit = food_value(1.0, item);
    const int64_t count = get_int(stock, id);
    if (per_unit <= 0.0 || count <= 0) return;
    // Whole units are eaten, so the last one may overshoot: 2.5 left at 1.0 each takes 3 of 10,
    // writes -3 into `used`, leaves 7 in stock and floors the remainder at 0.
    const int64_t take = std::min(count, units_to_cover(remaining, per_unit));
    if (take <= 0) return;
    if (count - take <= 0) {
      stock.erase(id);
    } else {
      stock[id] = count - take;
    }
    used[id] = get_int(used, id) - take;
    remaining = std::max(0.0, remaining - static_cast<double>(take) * per_unit);
  };

  const Value order = (preferred_order.is_array() && !preferred_order.empty())
                          ? preferred_order
                          : default_grain_consumption_order();
  std::unordered_set<std::string> ordered_ids;
  for (const Value& entry : order) {
    if (entry.is_string()) ordered_ids.insert(entry.get<std::string>());
  }
  for (const Value& entry : order) {
    // A rest of 0.001 or less is float residue and counts as covered; otherwise it would cost one
    // more whole unit.
    if (remaining <= 0.001) break;
    if (entry.is_string()) consume(entry.get<std::string>());
  }
  if (remaining > 0.001) {
    // The ids are copied out first because consume erases from `stock`, which must not happen
    // while it is being walked.
    std::vector<std::string> rest;
    for (const auto& [id, amount] : stock.items()) rest.push_back(id);
    for (const std::string& id : rest) {
      if (remaining <= 0.001) break;
      // Ids in the order have had their turn already; what is left must pass is_food, since
      // food_value alone would also price a record that is no food.
      if (ordered_ids.count(id) != 0 || !is_food(item_record(items, id))) continue;
      consume(id);
    }
  }
  if (!used.empty()) answer["inventory_change"] = used;
  return answer;
}

}  // namespace tv
