#include "ui/gameplay/core/FoodOverview.h"

#include <algorithm>

#include "engine/core/KeyFinder.h"

#include "ui/gameplay/core/FoodEconomyResolver.h"
#include "ui/gameplay/core/PlayerFacingNames.h"

namespace tv {

namespace {

constexpr const char* MEAL_UNIT_NAME = "份";
constexpr const char* WEIGHT_UNIT_NAME = "斤";

// The staples whose per-jin value the storage screen explains, in this order.
constexpr const char* CONVERSION_ITEM_IDS[] = {"sweet_potato", "millet_grain", "dried_sweet_potato",
                                               "radish"};

double round_one_decimal(double x) { return round_half_away(x * 10.0) / 10.0; }

// The catalog name, never the id: a missing or id-like name falls back.
std::string item_name(const std::string& item_id, const Value& item) {
  return PlayerFacingNames::display_name(item_id, get_string(item, "name"), FoodOverview::DEFAULT_NAME);
}

}  // namespace

Value FoodOverview::build(const Value& state, const Value& items) {
  const double grain = std::max(0.0, get_float(state, "grain_sheng", 0.0));
  const Value& economy = dict_ref(state, "economy");
  const double economy_need = get_float(economy, "daily_food_need", 0.0);
  const double daily_need = economy_need > 0.0 ? economy_need : FoodEconomyResolver::household_daily_need();
  const double remainder = std::max(0.0, get_float(economy, "food_remainder", 0.0));
  const Value& inventory = dict_ref(state, "inventory");

  int64_t total_jin = 0;
  int64_t total_meals = 0;
  // The stock's worth is summed in the rows' own pass, in the inventory's
  // order, so it is the resolver's total without a second walk of the store.
  double stock_value = 0.0;
  std::vector<Value> rows;
  KeyFinder catalogue(items);  // a wide store is never searched item by item
  for (const auto& [item_id, amount_value] : inventory.items()) {
    const Value* record = catalogue.find(item_id);
    if (record == nullptr || !record->is_object()) continue;  // what the catalogue lacks is no food
    const Value& item = *record;
    if (!FoodEconomyResolver::is_food(item)) continue;
    const int64_t amount = std::max<int64_t>(0, as_int(amount_value, 0));
    if (amount <= 0) continue;
    const std::string unit = get_string(item, "inventory_unit");
    const bool meal = FoodEconomyResolver::is_meal_food(item);
    (meal ? total_meals : total_jin) += amount;
    const double food_value = FoodEconomyResolver::food_value(static_cast<double>(amount), item);
    stock_value += food_value;

    const double value_per_unit =
        meal ? get_float(item, "food_value_per_meal", 0.0) : FoodEconomyResolver::ration_value_per_jin(item);
    if (value_per_unit <= 0.0) continue;  // counted in the totals, but no row
    const bool jin = unit == "jin";
    // Appended into its room: each key is new to the row, none is searched for.
    Value row = Value::object();
    reserve_members(row, 9);
    add_member(row, "item_id", item_id);
    add_member(row, "name", item_name(item_id, item));
    add_member(row, "amount", amount);
    add_member(row, "amount_jin", jin ? amount : 0);
    add_member(row, "unit", get_string(item, "stock_unit_name", meal ? MEAL_UNIT_NAME : WEIGHT_UNIT_NAME));
    add_member(row, "inventory_unit", unit);
    add_member(row, "value_per_unit", value_per_unit);
    add_member(row, "value_per_jin", jin ? value_per_unit : 0.0);
    add_member(row, "food_value", food_value);
    rows.push_back(std::move(row));
  }
  // Equal values keep their inventory order.
  std::stable_sort(rows.begin(), rows.end(), [](const Value& a, const Value& b) {
    return get_float(a, "food_value") > get_float(b, "food_value");
  });

  const double total_value = grain + stock_value + remainder;
  Value out = Value::object();
  reserve_members(out, 8);
  add_member(out, "grain_sheng", grain);
  add_member(out, "total_food_jin", total_jin);
  add_member(out, "total_meals", total_meals);
  add_member(out, "total_food_value", total_value);
  add_member(out, "daily_need", daily_need);
  add_member(out, "food_days", round_one_decimal(total_value / std::max(0.1, daily_need)));
  Value list = Value::array();
  list.get_ref<Value::array_t&>() = std::move(rows);
  add_member(out, "items", std::move(list));
  add_member(out, "conversion_notes", conversion_notes(items));
  return out;
}

Value FoodOverview::conversion_notes(const Value& items) {
  Value notes = Value::array();
  for (const char* item_id : CONVERSION_ITEM_IDS) {
    const Value& item = FoodEconomyResolver::item_record(items, item_id);
    const double per_jin = FoodEconomyResolver::ration_value_per_jin(item);
    if (per_jin <= 0.0) continue;
    // Key by key: a braced list copies every member once more.
    Value note = Value::object();
    reserve_members(note, 3);
    add_member(note, "item_id", item_id);
    add_member(note, "name", item_name(item_id, item));
    add_member(note, "value_per_jin", per_jin);
    notes.push_back(std::move(note));
  }
  return notes;
}

}  // namespace tv
