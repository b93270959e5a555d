#pragma once
// Food kinds, food value, daily need and the order food is eaten in.
//
// Every module counts food through these rules: one sheng of grain is one unit
// of food value, a family adult needs 1.0 a day. Stateless; nothing here writes
// the state. `items` is always the item table: item id to item record.

#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/Value.h"

namespace tv {

/// The food value of one unit of each food item of an item table, worked out
/// once: a store's total is then one lookup an entry, not a walk of the item's
/// record for its kind. The table must outlive this and not change under it.
class FoodValueTable {
 public:
  explicit FoodValueTable(const Value& items);
  /// As `FoodEconomyResolver::total_food_value(inventory, items)`, to the bit.
  double total(const Value& inventory) const;

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };
  std::unordered_map<std::string, double, Hash, std::equal_to<>> _per_unit;  // food items only
};

/// The store's load rules of each item of an item table (units a slot, slots'
/// weight), read once: a store's load is then one lookup an entry. An id the
/// table lacks takes an empty record's rules, as `storage_load` gives them.
class StorageLoadTable {
 public:
  StorageLoadTable() = default;
  explicit StorageLoadTable(const Value& items);
  /// As `FoodEconomyResolver::storage_load(amount, item)` for the item of that id.
  int64_t load(std::string_view id, int64_t amount) const;

  /// An item's storage rule (units a slot, a slot's weight), and the load of
  /// `amount` units under it: the one rule `storage_load` also counts by.
  struct Rule {
    int64_t per_slot;
    int64_t weight;
  };
  static Rule rule_of(const Value& item);
  static int64_t load_by(const Rule& rule, int64_t amount);

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };
  std::unordered_map<std::string, Rule, Hash, std::equal_to<>> _rules;
  Rule _unknown = rule_of(Value::object());
};

class FoodEconomyResolver {
 public:
  /// Food value a day per head, by population group.
  static constexpr double NEED_FAMILY_ADULT = 1.0;
  static constexpr double NEED_FAMILY_CHILD = 0.7;
  static constexpr double NEED_RESIDENT = 1.0;
  static constexpr double NEED_WORKER = 1.2;
  static constexpr double NEED_GUARD = 1.1;
  static constexpr double NEED_SICK = 0.9;

  /// The needs above as {family_adult, family_child, resident, worker, guard, sick}.
  static Value default_needs();

  /// Item table (id -> record) from a merged catalog {items: [...]}; a later
  /// record with the same id replaces the earlier one. A value without an
  /// `items` array is taken to be a table already.
  static Value build_item_table(const Value& catalog);
  /// The record of `item_id` in the table, or an empty record.
  static const Value& item_record(const Value& items, const std::string& item_id);

  static bool is_weight_food(const Value& item);
  static bool is_meal_food(const Value& item);
  static bool is_unit_food(const Value& item);
  static bool is_food(const Value& item);

  /// Storage slots `amount` units of the item take (0 for nothing held).
  static int64_t storage_load(int64_t amount, const Value& item);
  /// Jin one family ration takes, at least 1.
  static int64_t ration_cost_jin(const Value& item);
  /// Food value of one jin, at least 0.
  static double ration_value_per_jin(const Value& item);
  /// Food value of `amount` units by the item's kind (per meal, piece or jin).
  static double food_value(double amount, const Value& item);
  /// Inventory count of the item, at least 0; every unit is free to use.
  static int64_t available_weight(const Value& state, const std::string& item_id,
                                  const std::string& purpose = "free");
  /// "morning", "noon" or "evening" for the current shichen.
  static std::string meal_slot(int64_t hours_passed);
  static double household_daily_need(double family_adults = 2, double family_children = 1);
  /// Need of the estate population (sick, guards, workers, residents).
  static double population_daily_need(const Value& population);
  /// Food value of every food item of an inventory.
  static double total_food_value(const Value& inventory, const Value& items);
  /// Days the inventory's food lasts (grain not included).
  static double food_days(const Value& inventory, const Value& items, double daily_need);
  /// Output food value of a recipe over its input food value; 0 without input value.
  static double processing_value_ratio(const Value& recipe, const Value& items);
  /// Grain on hand plus the inventory's food value.
  static double available_food_value(const Value& state, const Value& items);
  static Value default_grain_consumption_order();
  /// Effect fragment that eats `need` food value: grain first, then items in the
  /// given (or default) order, then any other food. Whole units are consumed.
  /// Callers check `available_food_value` first; an uncovered rest is not marked.
  static Value deduct_food_value(const Value& state, double need, const Value& items,
                                 const Value& preferred_order = Value::array());
};

}  // namespace tv
