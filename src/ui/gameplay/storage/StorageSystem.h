#pragma once
// StorageSystem: the household store. Owns the store's view of the item catalog
// (records, one-step legacy aliases, the meal effect a cooked dish carries), the
// inventory's normal form, the `storage` section, the load and capacity counted
// in slots, the five "storage." commands (rations and meals, organising,
// supplies and tools, the drying rack and its queue) and the store's read model
// `storage_overview`.
//
// Invariants:
//  - Holds no game state after construction; reads the state it is handed and
//    returns effects. The `storage` section is written only by
//    `apply_section_change` ("storage_change").
//  - Every command is one row of the command table: the preview's
//    availability is exactly the row's check, and the settle is that check
//    followed by the build. No storage command moves the clock or takes a
//    roll.
//  - Overload is reported, never enforced: nothing here refuses or drops goods
//    because the store is full.
//  - The twelve permanent fireseed tools are never consumed.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/KeyFinder.h"
#include "ui/gameplay/core/FoodEconomyResolver.h"
#include "ui/gameplay/core/ItemAliasResolver.h"
#include "ui/gameplay/core/TableModule.h"
#include "ui/gameplay/storage/IStorageSystem.h"

namespace tv {

class StorageSystem : public TableModule<StorageSystem, IStorageSystem> {
 public:
  static constexpr int64_t DEFAULT_CAPACITY_SLOTS = 8;
  static constexpr int64_t DEFAULT_WAREHOUSE_LOAD_PER_LEVEL = 4;
  static constexpr int64_t DEFAULT_ORGANIZE_ENERGY_COST = 2;
  static constexpr int64_t ORGANIZED_LEVEL_MAX = 3;
  static constexpr int64_t DRYING_RACK_LEVEL_MAX = 3;
  static constexpr int64_t STORAGE_LOG_LIMIT = 8;
  static constexpr int64_t DEFAULT_RECIPE_MINUTES = 135;
  static constexpr int64_t MIN_PROCESSING_MINUTES = 30;
  static constexpr int64_t DEFAULT_ENERGY = 34;
  static constexpr int64_t MONTH_MODE_CAPACITY_FACTOR = 10;

  /// The twelve tools that work while held and are never used up, in order.
  static const std::vector<std::string>& PERMANENT_FIRESEED_ITEM_IDS();
  /// Ration items tried in this order when nothing better is chosen.
  static const std::vector<std::string>& RATION_FALLBACK_ORDER();

  /// Catalog {items, legacy_aliases}, the balance's `storage` section, the
  /// drying recipe data and the cooking recipe data; each may be empty.
  StorageSystem(const Value& item_catalog = Value::object(), const Value& balance = Value::object(),
                Value drying_data = Value::object(), const Value& cooking_data = Value::object());

  // --- Module protocol ---------------------------------------------------------
  /// One row per command: its check, its build and its preview.
  static const CommandTable<StorageSystem>& command_table();
  Value initial_state() const override;
  /// The defaults pass (migration, capacities recomputed, missing keys filled).
  Value ensure_state_defaults(const Value& section, const Value& state) const override;
  /// The store has no day step of its own: always {}.
  Value daily_effects(const Value& state, const Value& balance) const override;
  /// `storage_overview` (see StorageReadModel).
  Value build_snapshot(const Value& state) const override;
  const SectionReads& overview_reads() const override;
  /// Of the market the overview reads the counting house, the contracts and,
  /// in the money chip alone, the purse (worked out again by refresh_overview).
  const SectionReads& overview_watched() const override;
  Value overview_watch(const Value& state) const override;
  void refresh_overview(Value& overview, const Value& state) const override;
  /// One "storage_change" effect, in the fixed key order.
  void apply_section_change(Value& state, const Value& change) const override;
  /// The same, the change's values moved into the section.
  void take_section_change(Value& state, Value&& change) const override;

  // --- Catalog and inventory normal form ----------------------------------------
  /// Aliases folded (one step), counts cut to whole, 0 or less dropped, same ids
  /// summed at the first one's place. A new map.
  Value normalize_inventory(const Value& inventory) const;
  /// True when the map is in that normal form already (its normal form is itself).
  bool inventory_is_normal(const Value& inventory) const;
  /// The id an alias names, else the key itself.
  std::string item_id_for_key(const std::string& key) const;
  bool can_handle_item(const std::string& item_id) const;
  /// The catalog record of the id (meal effect attached), or an empty record.
  const Value& item_record(const std::string& item_id) const;
  /// id -> record, in catalog order.
  const Value& items() const { return _items; }
  const Value& balance() const { return _balance; }

  // --- Load and capacity ----------------------------------------------------------
  Value storage_overload_snapshot(const Value& state) const override;
  /// Capacity in load slots, at least 1 (tenfold in month mode).
  int64_t storage_max_load(const Value& state) const;
  /// Load of the inventory as passed (not normalised again), plus one slot for
  /// any loose grain.
  int64_t calc_storage_load(const Value& inventory, double grain_sheng = 0.0) const;
  /// The record's `slot_weight` as it is (1 when absent; 0 and below kept).
  int64_t item_slot_weight_for(const std::string& item_id) const;

  // --- Drying queue -----------------------------------------------------------------
  Value advance_processing(const Value& state, int64_t minutes) const override;
  /// recipe id -> recipe, balance recipes first, then the drying file's.
  const Value& recipes() const { return _recipes; }
  /// The first recipe whose input lists the item, or "".
  std::string drying_recipe_for_item(const std::string& item_id) const;
  /// Minutes a batch of the recipe started now would take.
  int64_t processing_minutes_for(const Value& state, const Value& recipe) const;
  /// 1 minus remaining over total of a queue entry, clamped to 0..1.
  double entry_progress(const Value& entry) const;
  /// The rack-build cost map of a target level (the default when absent or empty).
  Value drying_rack_cost(int64_t target_level) const;
  bool can_pay_drying_rack(const Value& state) const;

  // --- Checks the read model shares with the commands --------------------------------
  struct MealCheck {
    bool allowed = false;
    bool extra_meal = false;
    std::string slot;
    std::string title;
    std::string body;
    std::string emphasis;
  };
  /// The meal-availability rule for the current shichen.
  MealCheck meal_check(const Value& state) const;
  /// The ration item chosen for a request ("" for none).
  std::string choose_ration_item(const Value& state, const std::string& requested) const;
  /// Has a `ration` block or is a meal (wild roots only after `roots_processed`).
  bool is_ration_item(const Value& state, const std::string& item_id) const;
  bool is_drink(const std::string& item_id) const;
  bool is_use_item(const std::string& item_id) const;

 private:
  kit::Verdict check_ration(const Value& state, const Value& command) const;
  kit::Verdict check_organize(const Value& state, const Value& command) const;
  kit::Verdict check_supply(const Value& state, const Value& command) const;
  kit::Verdict check_processing(const Value& state, const Value& command) const;
  kit::Verdict check_drying_rack(const Value& state, const Value& command) const;
  Value preview_ration(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_organize(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_supply(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_processing(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_drying_rack(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value build_ration(const Value& state, const Value& command, Value& rolls) const;
  Value build_organize(const Value& state, const Value& command, Value& rolls) const;
  Value build_supply(const Value& state, const Value& command, Value& rolls) const;
  Value build_processing(const Value& state, const Value& command, Value& rolls) const;
  Value build_drying_rack(const Value& state, const Value& command, Value& rolls) const;

  int64_t organize_cost() const;
  /// The first check of a supply's own rule that fails (none for other items).
  kit::Verdict _supply_rule(const Value& state, const std::string& item_id) const;
  std::string _medicine_choice(const Value& state, const std::string& requested) const;

  struct ProcessingCheck {
    bool ok = false;
    const Value* recipe = nullptr;
    std::string title;
    std::string preview_body;
    std::string settle_body;
    std::string emphasis;
    Value missing = Value::object();
  };
  ProcessingCheck _processing_check(const Value& state, const Value& command) const;

  Value _section_of(const Value& state) const;
  /// The defaults filled into a section handed over (an object).
  Value _with_defaults(Value section) const;
  /// For a section with every member the defaults pass fills: the capacity
  /// worked out again in place, true; false (nothing written) otherwise.
  static bool _work_out_capacity_in_form(Value& section);
  /// The same after a change to a section that was in form: only the meal
  /// slots are checked again (false leaves it to the whole pass).
  static bool _work_out_capacity_after_change(Value& section);
  void _apply_change(Value& state, Value& change, bool take) const;  // take: move the change's values
  /// The section's `final_capacity` as its defaults pass works it out, read in place.
  int64_t _final_capacity_of(const Value& state) const;

  Value _items = Value::object();
  KeyIndex _item_index;  // of `_items`, made once it is complete: a wide store looks up each item at once
  StorageLoadTable _load_rules;  // of `_items`, made with the index: the load is counted after every change
  Value _aliases = Value::object();
  MovingAliases _moving;  // of `_aliases`: every goods key is asked on every load count
  Value _balance = Value::object();
  Value _recipes = Value::object();
};

}  // namespace tv
