#pragma once
// FarmSystem: the farm module. Holdings of land and their six plots, crops and
// their daily growth, the six farm tools, planting and harvest, the 30-day plan,
// the suihua dew and the rewarded stay of village farm hands; publishes
// `farm_overview`.
//
// Invariants:
//  - A plain rule object: holds configuration only, never game state. preview,
//    settle, the daily tick and the monthly plan read the state and return
//    dictionaries; `apply_section_change` ("farm_change") is the one writer of
//    the `farm` section and always leaves it normalised.
//  - preview and settle of every command share one check, so they never
//    disagree on what is allowed (the tool energy check, which only settle
//    runs, is the one designed exception).
//  - Refusals carry no effects: nothing is spent and no time passes.
//  - No farm command takes rolls.
//  - A rewarded labour round is granted only for a transaction id the reward
//    check confirms; without a check every rewarded round is refused.

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ui/gameplay/core/GameModule.h"

namespace tv {

class FarmSystem : public GameModule, public SectionChangeApplier {
 public:
  static constexpr int64_t LABOR_STAY_DAYS = 10;
  static constexpr int64_t MAX_GROWTH_RECORDS = 6;
  static constexpr int64_t MAX_PROCESSED_TRANSACTIONS = 20;
  static constexpr int64_t DEFAULT_MAX_HOLDINGS = 4;

  /// Answers whether the ad service recorded this (trimmed) transaction as
  /// completed and not yet consumed.
  using RewardCheckFn = std::function<bool(const std::string& transaction_id)>;

  /// All arguments optional: `tech_effect_configs` the balance's `tech_effects`,
  /// `crop_data` crop_chapter1.json, `balance_data` the whole balance,
  /// `squad_config` and `roster_config` the merged people configs,
  /// `item_catalog` the merged catalog {items: [...]}.
  /// The data is taken by value: a caller done with it moves it in.
  FarmSystem(const Value& tech_effect_configs = Value::object(), Value crop_data = Value::object(),
             const Value& balance_data = Value::object(), const Value& squad_config = Value::object(),
             const Value& roster_config = Value::object(), const Value& item_catalog = Value::object());

  /// The rewarded labour round's transaction check (empty: every round is refused).
  void set_reward_check(RewardCheckFn check) { _reward_check = std::move(check); }

  // --- Module protocol ---------------------------------------------------------
  const std::vector<std::string>& handled() const override;
  Value initial_state() const override;
  Value ensure_state_defaults(const Value& section, const Value& state) const override;
  Value preview(const Value& state, const Value& command) const override;
  /// The harvest previews normalise the farm once for all of them.
  std::vector<Value> preview_each(const Value& state,
                                  const std::vector<const Value*>& commands) const override;
  Value settle(const Value& state, const Value& command, Value& rolls) const override;
  /// The daily farm tick, run with the new day and its weather already set.
  Value daily_effects(const Value& state, const Value& balance) const override;
  /// `farm_overview`.
  Value build_snapshot(const Value& state) const override;
  /// "farm_change".
  void apply_section_change(Value& state, const Value& change) const override;

  /// The 30-day plan: {grain_gain, inventory_change, farm_change, summary, harvested_count}. Pure.
  Value monthly_plan(const Value& state, int64_t start_day, int64_t end_day) const;

  // --- Rules other code and tests read -------------------------------------------
  /// A normalised deep copy of a `farm` section.
  Value normalize_farm(const Value& farm) const;
  /// The crop definition of an id, or nullptr.
  const Value* crop(const std::string& crop_id) const;
  const std::vector<std::string>& crop_order() const { return _crop_order; }
  /// Growth days under the farm techniques, at least 1.
  int64_t effective_growth_days(const Value& crop, const Value& state) const;
  /// The farm technique effects by effect key.
  Value farm_tech_effects(const Value& state, const Value& farm) const;
  /// The day's weather farm effect with the farm's additions.
  Value weather_farm_effect(const Value& state, const Value& tech_effects) const;
  /// Units of water one watering takes (the selected plot's crop when `crop` is null).
  int64_t water_tool_cost(const Value& state, const Value* crop = nullptr) const;
  /// The same for the selected plot of `farm`, a section already normalised.
  int64_t water_tool_cost_in(const Value& state, const Value& farm) const;
  /// {available, source, item_id, name, amount} for the current water cost.
  Value water_tool_supply(const Value& state) const;
  int64_t harvest_yield(const Value& state, const Value& plot, const Value& crop,
                        bool with_manager = true) const;
  /// {water_plot_ids, water_item_id, water_cost_each, manure_plot_id, inventory_cost, work_count}.
  Value labor_round_plan(const Value& state) const;
  /// {plot_updates, inventory_change, task_updates, watered, manured}.
  Value labor_round_effects(const Value& state) const;
  /// The weather's farm effect from the configured table (the built-in one when none).
  Value farm_effect_for_weather(const std::string& weather_key) const;

  static std::string fertility_state_for_value(int64_t fertility);
  /// One third of the growth days, rounded, at least 1.
  static int64_t suihua_step(int64_t growth_days);
  static std::string chinese_numeral(int64_t n);

 private:
  // Configuration.
  Value _tech_effect_configs;
  Value _balance;
  std::unordered_map<std::string, Value> _crops;
  std::vector<std::string> _crop_order;
  std::unordered_map<std::string, std::string> _squad_professions;
  std::unordered_map<std::string, Value> _roster_members;
  Value _items;            // item id -> record
  Value _weather_effects;  // configured weather table; empty: the built-in one
  RewardCheckFn _reward_check;

  // Defaults.
  Value _initial_plots() const;
  // The default plots, built once from the tables above: normalising reads them on every call.
  Value _plot_defaults = Value::array();
  Value _default_holdings(const Value& plots) const;
  void _ensure_plot_soil_defaults(Value& plot) const;
  Value _new_holding_plot(int64_t id) const;

  // Lookups.
  const Value* _plot(const Value& farm, int64_t plot_id) const;
  const Value* _holding(const Value& farm, const std::string& holding_id) const;
  const Value* _holding_for_plot(const Value& farm, int64_t plot_id) const;
  std::string _member_name(const std::string& member_id) const;
  Value _member_farm_effects(const std::string& member_id) const;
  bool _member_on_expedition(const Value& state, const std::string& member_id) const;
  bool _member_on_watch(const Value& state, const std::string& member_id) const;
  Value _holding_manager_view(const Value& state, const Value& holding) const;
  std::string _manager_bonus_text(const std::string& member_id) const;
  Value _manager_effects_for_plot(const Value& state, const Value& farm, int64_t plot_id) const;
  std::string _manager_name_for_plot(const Value& state, const Value& farm, int64_t plot_id) const;
  Value _plots_for_holding(const Value& state, const Value& farm, const std::string& holding_id) const;
  Value _holding_snapshots(const Value& state, const Value& farm) const;
  Value _holding_purchase_cost(int64_t owned_count) const;

  // Crops and growth.
  Value _stage_entry(const Value& crop, int64_t day) const;
  std::string _stage_name(const Value& crop, int64_t day) const;
  std::string _stage_progress(const Value& crop, int64_t day) const;
  std::string _crop_icon(const Value& crop, const std::string& phase) const;
  bool _drought_blocks_growth(const Value& state, const Value& farm, const Value& plot, const Value& crop,
                              int64_t dry_days) const;
  Value _tasks_with_weather_effect(const Value& tasks, const Value& weather_effect) const;

  // Tools.
  Value _tool_definition(const std::string& tool_id) const;
  // `water_supply`: the irrigation supply when the caller has it already.
  Value _tool_block_reason(const Value& state, const Value& farm, const Value* plot,
                           const std::string& tool_id, const Value* water_supply = nullptr) const;
  Value _tool_narration(const Value& state, const std::string& tool_id) const;
  Value _tool_plot_update(const Value& state, const Value& plot, const std::string& tool_id) const;
  Value _preview_tool(const Value& state, const Value& command) const;
  Value _settle_tool(const Value& state, const Value& command) const;
  // `water_cost` and `water_supply`: the overview's, worked out once from `farm`.
  Value _farm_tools(const Value& state, const Value& farm, int64_t water_cost,
                    const Value& water_supply) const;

  // Plots, planting and harvest.
  Value _preview_select_plot(const Value& state, const Value& command) const;
  Value _settle_select_plot(const Value& state, const Value& command) const;
  bool _can_plant(const Value& state, const Value* plot, const Value* crop) const;
  Value _plantable_crops(const Value& state, const Value* plot) const;
  Value _plant_plot_update(const Value& crop, int64_t day, const Value& source_plot) const;
  Value _preview_plant(const Value& state, const Value& command) const;
  Value _settle_plant(const Value& state, const Value& command) const;
  int64_t _harvest_fertility_loss(const Value& state, const Value& farm, const Value& plot,
                                  const Value& crop) const;
  bool _active_profession(const Value& state, const std::string& profession) const;
  Value _preview_harvest(const Value& state, const Value& command) const;
  /// `farm`: the normalised farm section.
  Value _preview_harvest_in(const Value& farm, const Value& command) const;
  Value _settle_harvest(const Value& state, const Value& command) const;
  Value _plant_action_for_crop(const Value& crop) const;
  Value _harvest_action(const Value& plot, const std::string& id) const;
  Value _harvest_actions(const Value& plots) const;
  Value _farm_actions_for_selected(const Value& state, const Value& farm, int64_t selected_plot_id) const;

  // Holdings.
  Value _preview_select_holding(const Value& state, const Value& command) const;
  Value _settle_select_holding(const Value& state, const Value& command) const;
  Value _check_purchase(const Value& state) const;
  Value _settle_purchase(const Value& state) const;
  Value _check_manager(const Value& state, const Value& command) const;
  Value _settle_manager(const Value& state, const Value& command) const;

  // Dew and labour.
  Value _check_dew(const Value& state, const Value& command) const;
  Value _settle_dew(const Value& state, const Value& command) const;
  bool _labor_stay_active(const Value& state) const;
  bool _labor_worked_today(const Value& state) const;
  Value _check_labor(const Value& state, const Value& command) const;
  Value _settle_labor(const Value& state, const Value& command) const;
  Value _labor_ad_view(const Value& state, const Value& farm) const;
};

}  // namespace tv
