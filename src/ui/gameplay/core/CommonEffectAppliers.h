#pragma once
// The hub's own appliers for goods, water, household numbers, money, relations,
// ledgers, weather and buffs, with the derived figures they keep fresh (live
// food days, the water mirror and water days, the storage-overload record) and
// the survival clamps.
//
// Every applier writes the state of its context in place, returns nothing and
// never throws: a value of the wrong kind is skipped. Each assumes the type guard
// of its effect key has passed (the hub checks it before calling).
//
// Effect key -> applier (wire row by row in apply_effects):
//   add_item, inventory_change     -> apply_inventory_change
//   resource_source_discovery      -> apply_resource_source_discovery
//   inventory_set                  -> apply_inventory_set
//   inventory_ensure_min           -> apply_inventory_ensure_min
//   xinhuo_buff                    -> apply_xinhuo_buff
//   npc_change                     -> apply_npc_change
//   reputation_event               -> apply_reputation_event
//   child_satiety_change / child_hunger_change (whole) -> apply_child_satiety_change
//   energy_gain (whole)            -> apply_energy_gain
//   energy_floor (whole)           -> apply_energy_floor
//   resource_change                -> apply_resource_change
//   currency_change                -> apply_currency_change
//   resource_set                   -> apply_resource_set
//   weather_change                 -> apply_weather_change
//   market_change                  -> merge_dict(ctx, "market", value)
//   workshop_change                -> merge_dict(ctx, "workshop", value)
//   feature_progress_change        -> apply_feature_progress_change
//   acquisition_ledger_change      -> apply_acquisition_ledger_change
//   chapter1_longform_change       -> apply_chapter1_longform_change
//   chapter1_longform_delta        -> apply_chapter1_longform_delta
//   harvest_reserve_change         -> apply_harvest_reserve_change
// After all keys of every apply_effects: refresh_storage_overload_state.
// After set-up and loading: refresh_live_water, refresh_storage_overload_state
// (loading also refresh_live_food_days).
//
// Sections: context; item ids and inventory; derived refreshes; water pool;
// household numbers and clamps; money, relations and ledgers; weather, buffs,
// long-form and merges.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Value.h"
#include "ui/gameplay/core/FoodEconomyResolver.h"
#include "ui/gameplay/core/ItemAliasResolver.h"

namespace tv {

/// Services of gameplay modules the appliers call. Any slot may be empty: the
/// module is absent and the step that needs it is skipped.
struct EffectModuleHooks {
  // Storage: the overload record {used, capacity, overflow, overloaded, capacity_pct}.
  std::function<Value(const Value& state)> storage_overload_snapshot;
  // Household health: re-derives satiety mirrors and day counters in place.
  std::function<void(Value& state)> sync_legacy_mirrors;
  // Resource economy: the section with every missing field defaulted.
  std::function<Value(const Value& section)> resource_economy_defaults;
  // Weather: {weather, weather_forecast} of a key on a day; the day's initial
  // forecast; the story hook tags of a weather key.
  std::function<Value(int64_t absolute_day, const std::string& key)> weather_change_for_key;
  std::function<Value(int64_t absolute_day)> weather_initial_forecast;
  std::function<Value(const std::string& key)> story_hooks_for_weather;
  // Roster: marks story-unlocked members, returns the ids that joined.
  std::function<Value(Value& state)> roster_reconcile_story_unlocks;
  // Roster: recomputes job effects from the assignments.
  std::function<void(Value& state)> roster_refresh_runtime_effects;
  // Squad / farm / exploration change operations.
  std::function<void(Value& state, const Value& change)> squad_apply_change;
  std::function<void(Value& state, const Value& change)> farm_apply_change;
  std::function<void(Value& state, const Value& change)> explore_apply_change;
  // Story engine: side-story state completed with its defaults.
  std::function<Value(const Value& side_story_state)> ensure_side_story_state;
  // Long-form household: the new chapter1_phase for the long-form start, and the
  // first-hour final summary written into the state.
  std::function<Value(const Value& state)> longform_reconcile_start;
  std::function<void(Value& state)> longform_write_first_hour_final_summary;
};

/// What an applier works on. Pointers may be null (empty data).
struct EffectApplyContext {
  explicit EffectApplyContext(Value& s) : state(s) {}

  Value& state;
  const Value* balance = nullptr;        // balance_chapter1.json
  const Value* item_catalog = nullptr;   // merged catalog {items, legacy_aliases}
  const Value* item_table = nullptr;     // item id -> record; built from the catalog when null
  const Value* roster_config = nullptr;  // roster configuration (members by id)
  EffectModuleHooks hooks;

  /// The item table: `item_table`, else one built once from the catalog.
  const Value& items() const;
  /// The food worth a unit of each item of `items()`, made once for the table in use.
  const FoodValueTable& food_values() const;
  const Value& balance_ref() const;
  /// The catalog's moving aliases, made once for the alias table in use.
  const MovingAliases& moving_aliases() const;

 private:
  mutable MovingAliases _moving;
  mutable const Value* _moving_of = nullptr;
  mutable bool _moving_made = false;
  mutable Value _built_items;
  mutable bool _items_built = false;
  mutable std::unique_ptr<FoodValueTable> _food_values;
  mutable const Value* _food_values_of = nullptr;
};

class CommonEffectAppliers {
 public:
  static constexpr int64_t REPUTATION_EVENT_LIMIT = 50;
  static constexpr int64_t NARRATION_LOG_LIMIT = 50;
  static constexpr int64_t DEFAULT_PRESTIGE_OFFSET = 30;
  static constexpr int64_t DEFAULT_ENERGY = 34;
  /// Harvest-reserve purposes in counting order.
  static const std::vector<std::string>& harvest_reserve_purposes();
  static constexpr const char* OVERLOAD_TITLE = "仓容超载";
  static constexpr const char* OVERLOAD_BODY =
      "新物资已经带回仓里，但仓角压得太满。先整理或扩仓，否则后续腐坏和取用都会更吃力。";

  // --- Clock (read only) -----------------------------------------------------
  /// Normalised `calendar_clock.absolute_day` (at least 1).
  static int64_t current_day(const Value& state);
  /// Normalised `calendar_clock.shichen` (0..11).
  static int64_t current_shichen(const Value& state);

  // --- Item ids and inventory ------------------------------------------------
  /// Canonical id of a key through the catalog's legacy aliases (one step).
  static std::string item_id_for_key(const EffectApplyContext& ctx, const std::string& key);
  /// Aliases folded, amounts whole, entries of 0 or less dropped, same ids summed.
  static Value normalize_inventory(const EffectApplyContext& ctx, const Value& inventory);
  /// True when the map is its own normal form.
  static bool is_normal_inventory(const EffectApplyContext& ctx, const Value& inventory);
  static void apply_inventory_change(EffectApplyContext& ctx, const Value& change);
  /// Leaves the storage load to the refresh after the effect set.
  static void apply_inventory_set(EffectApplyContext& ctx, const Value& items);
  /// The same for a map handed over: kept as it is when it is in normal form.
  static void apply_inventory_set(EffectApplyContext& ctx, Value&& items);
  static void apply_inventory_ensure_min(EffectApplyContext& ctx, const Value& minimums);
  /// True when any value, taken as a whole number, is above 0.
  static bool inventory_change_has_positive_delta(const Value& items);

  // --- Derived refreshes -----------------------------------------------------
  static void refresh_live_food_days(EffectApplyContext& ctx);
  static void refresh_live_water(EffectApplyContext& ctx);
  /// Writes and returns the overload record; empty (and nothing written)
  /// without the storage module.
  static Value refresh_storage_overload_state(EffectApplyContext& ctx);
  /// What the storage load reads: the goods held against the storage's
  /// capacity, the warehouse's level and month mode (a story flag).
  static const std::vector<std::string_view>& storage_load_reads() {
    static const std::vector<std::string_view> reads = {"inventory", "grain_sheng", "storage", "manor",
                                                        "story_flags"};
    return reads;
  }
  /// 999.0 without a daily need, else total / need to one decimal.
  static double water_days_from_total(int64_t total, int64_t daily_need);
  static double round_water_days(double value);

  // --- Water pool ------------------------------------------------------------
  /// Adds to clean water, or takes from clean then muddy water (no debt).
  static void apply_water_pool_delta(EffectApplyContext& ctx, int64_t delta);
  static void set_water_pool_total(EffectApplyContext& ctx, int64_t target);

  // --- Household numbers and clamps -------------------------------------------
  static void apply_resource_change(EffectApplyContext& ctx, const Value& change);
  static void apply_resource_set(EffectApplyContext& ctx, const Value& change);
  /// "household_health_state": each key written into the state as it is, but
  /// never a clock field (only the clock writes time).
  static void apply_state_keys(EffectApplyContext& ctx, const Value& change);
  static void apply_state_keys(EffectApplyContext& ctx, Value&& change);
  static void apply_child_satiety_change(EffectApplyContext& ctx, int64_t delta);
  static void apply_energy_gain(EffectApplyContext& ctx, int64_t gain);
  static void apply_energy_floor(EffectApplyContext& ctx, int64_t floor);
  /// Keeps a survival key within its bounds as a whole number; other keys untouched.
  static void clamp_survival_resource(EffectApplyContext& ctx, const std::string& key);
  /// The same for the key's value already found.
  static void clamp_held(EffectApplyContext& ctx, std::string_view key, Value& value);
  /// Energy cap: survival.energy_max plus today's cooking bonus (0..3).
  static int64_t energy_cap(const EffectApplyContext& ctx);
  /// Household health re-derives its mirrors (nothing without the module).
  static void sync_legacy_mirrors(EffectApplyContext& ctx);
  /// The household numbers sync_legacy_mirrors rewrites from the others
  /// (every other one is written only by keys that name it).
  /// What the mirrors are made from and the mirrors themselves, and the
  /// water held (thirst days end while there is any).
  static const std::vector<std::string_view>& mirror_reads() {
    static const std::vector<std::string_view> reads = {
        "household_satiety",         "satiety",          "child_satiety", "child_hunger",
        "household_starvation_days", "dehydration_days", "critical_days", "inventory",
        "child_starvation_days"};
    return reads;
  }
  static const std::vector<std::string_view>& mirrored_sections() {
    static const std::vector<std::string_view> sections = {
        "household_satiety",         "satiety",          "child_satiety",         "child_hunger",
        "household_starvation_days", "dehydration_days", "child_starvation_days", "critical_days"};
    return sections;
  }

  // --- Money, relations and ledgers ------------------------------------------
  static void apply_currency_change(EffectApplyContext& ctx, const Value& change);
  static void apply_npc_change(EffectApplyContext& ctx, const Value& change);
  static int64_t prestige_offset(const EffectApplyContext& ctx);
  static void apply_reputation_event(EffectApplyContext& ctx, const Value& record);
  static void apply_acquisition_ledger_change(EffectApplyContext& ctx, const Value& change);
  static void apply_resource_source_discovery(EffectApplyContext& ctx, const Value& value);
  static void apply_harvest_reserve_change(EffectApplyContext& ctx, const Value& change);

  // --- Weather, buffs, long-form and merges ----------------------------------
  static void apply_weather_change(EffectApplyContext& ctx, const Value& value);
  /// The same for a change handed over: the day's forecast moved in, not copied.
  static void apply_weather_change(EffectApplyContext& ctx, Value&& value);
  /// The weather's story tags (and the first of them) for the weather now held.
  static void refresh_weather_tags(EffectApplyContext& ctx);
  static void apply_xinhuo_buff(Value& state, const Value& buffs);
  static void apply_xinhuo_buff(EffectApplyContext& ctx, const Value& buffs);
  /// Each section merged key by key. Its member "_append_rows"
  /// ({section: {list: {"rows": [...], "limit": n}}}) adds rows to a stored
  /// list in place, keeping its newest `limit` (a list not yet held, or not a
  /// list, becomes the rows).
  static void apply_chapter1_longform_change(EffectApplyContext& ctx, const Value& change);
  /// The same for a change handed over: its values are moved in, none compared.
  static void apply_chapter1_longform_change(EffectApplyContext& ctx, Value&& change);
  static void apply_chapter1_longform_delta(EffectApplyContext& ctx, const Value& change);
  /// Flat merge: each key of `change` replaces the section's key.
  static void merge_dict(EffectApplyContext& ctx, const std::string& section, const Value& change);
  static void merge_dict(EffectApplyContext& ctx, const std::string& section, Value&& change);
  /// Recursive merge of dictionaries; anything else is replaced by a copy.
  static Value deep_merge_dictionary(const Value& target, const Value& change);
  static void apply_feature_progress_change(EffectApplyContext& ctx, const Value& change);

  /// Appends to a list kept oldest first, dropping from the front past `limit`.
  static void append_bounded(Value& list, const Value& entry, int64_t limit);
  static void append_bounded(Value& list, Value&& entry, int64_t limit);
};

}  // namespace tv
