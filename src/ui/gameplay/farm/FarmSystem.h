#pragma once
// FarmSystem: the farm module. Holdings of land and their six plots, crops and
// their daily growth, the six farm tools, planting and harvest, the 30-day plan,
// the suihua dew and the rewarded stay of village farm hands; publishes
// `farm_overview`.
//
// This class is the command table, the protocol and the daily step; the rules
// live in one part each: FarmCatalog (configuration), FarmSection (the state
// section and its writer), FarmHoldings, FarmGrowth, FarmTools, FarmHarvest,
// FarmDew, FarmMonthlyPlan and FarmReadModel.
//
// Invariants:
//  - A plain rule object: holds configuration only, never game state. preview,
//    settle, the daily tick and the monthly plan read the state and return
//    dictionaries; `apply_section_change` ("farm_change") is the one writer of
//    the `farm` section and always leaves it normalised.
//  - Every command is a row of the command table: the preview's "available" is
//    exactly the row's check, and the settle is the check, then the build.
//  - Refusals carry no effects: nothing is spent and no time passes.
//  - No farm command takes rolls.
//  - A rewarded labour round is granted only for a transaction id the reward
//    check confirms; without a check every rewarded round is refused.
//  - The parts hold references to one another: a FarmSystem is never copied.

#include <cstdint>
#include <string>
#include <vector>

#include "ui/gameplay/core/GameModule.h"
#include "ui/gameplay/core/TableModule.h"
#include "ui/gameplay/farm/FarmCatalog.h"
#include "ui/gameplay/farm/FarmDew.h"
#include "ui/gameplay/farm/FarmGrowth.h"
#include "ui/gameplay/farm/FarmHarvest.h"
#include "ui/gameplay/farm/FarmHoldings.h"
#include "ui/gameplay/farm/FarmMonthlyPlan.h"
#include "ui/gameplay/farm/FarmReadModel.h"
#include "ui/gameplay/farm/FarmSection.h"
#include "ui/gameplay/farm/FarmTools.h"

namespace tv {

class FarmSystem : public TableModule<FarmSystem>, public SectionChangeApplier {
 public:
  static constexpr int64_t LABOR_STAY_DAYS = FarmDew::LABOR_STAY_DAYS;
  static constexpr int64_t MAX_GROWTH_RECORDS = FarmSection::MAX_GROWTH_RECORDS;
  static constexpr int64_t MAX_PROCESSED_TRANSACTIONS = FarmDew::MAX_PROCESSED_TRANSACTIONS;
  static constexpr int64_t DEFAULT_MAX_HOLDINGS = FarmHoldings::DEFAULT_MAX_HOLDINGS;

  using RewardCheckFn = FarmDew::RewardCheckFn;

  /// All arguments optional: `tech_effect_configs` the balance's `tech_effects`,
  /// `crop_data` crop_chapter1.json, `balance_data` the whole balance,
  /// `squad_config` and `roster_config` the merged people configs,
  /// `item_catalog` the merged catalog {items: [...]}.
  /// The data is taken by value: a caller done with it moves it in.
  FarmSystem(const Value& tech_effect_configs = Value::object(), Value crop_data = Value::object(),
             const Value& balance_data = Value::object(), const Value& squad_config = Value::object(),
             const Value& roster_config = Value::object(), const Value& item_catalog = Value::object());
  FarmSystem(const FarmSystem&) = delete;
  FarmSystem& operator=(const FarmSystem&) = delete;

  /// The rewarded labour round's transaction check (empty: every round is refused).
  void set_reward_check(RewardCheckFn check) { _dew.set_reward_check(std::move(check)); }

  // --- Module protocol ---------------------------------------------------------
  /// One row per command: its check, its build and what its preview shows.
  static const CommandTable<FarmSystem>& command_table();
  Value initial_state() const override;
  Value ensure_state_defaults(const Value& section, const Value& state) const override;
  /// The harvest previews normalise the farm once for all of them.
  std::vector<Value> preview_each(const Value& state,
                                  const std::vector<const Value*>& commands) const override;
  /// The daily farm tick, run with the new day and its weather already set.
  Value daily_effects(const Value& state, const Value& balance) const override;
  /// `farm_overview`.
  Value build_snapshot(const Value& state) const override;
  const SectionReads& overview_reads() const override;
  /// "farm_change".
  void apply_section_change(Value& state, const Value& change) const override;

  /// The 30-day plan: {grain_gain, inventory_change, farm_change, summary, harvested_count}. Pure.
  Value monthly_plan(const Value& state, int64_t start_day, int64_t end_day) const;

  // --- Rules other code and tests read -------------------------------------------
  /// A normalised deep copy of a `farm` section.
  Value normalize_farm(const Value& farm) const { return _section.normalize(farm); }
  /// True when normalising would give the section back as it is (the day reads it in place).
  bool farm_in_form(const Value& farm) const { return _section.in_form(farm); }
  /// The crop definition of an id, or nullptr.
  const Value* crop(const std::string& crop_id) const { return _catalog.crop(crop_id); }
  const std::vector<std::string>& crop_order() const { return _catalog.crop_order(); }
  /// Growth days under the farm techniques, at least 1.
  int64_t effective_growth_days(const Value& crop, const Value& state) const {
    return _growth.effective_growth_days(crop, state);
  }
  /// The farm technique effects by effect key.
  Value farm_tech_effects(const Value& state, const Value& farm) const {
    return _growth.tech_effects(state, farm);
  }
  /// The day's weather farm effect with the farm's additions.
  Value weather_farm_effect(const Value& state, const Value& tech_effects) const {
    return _growth.weather_effect(state, tech_effects);
  }
  /// Units of water one watering takes (the selected plot's crop when `crop` is null).
  int64_t water_tool_cost(const Value& state, const Value* crop = nullptr) const {
    return _tools.water_cost(state, crop);
  }
  /// The same for the selected plot of `farm`, a section already normalised.
  int64_t water_tool_cost_in(const Value& state, const Value& farm) const {
    return _tools.water_cost_in(state, farm);
  }
  /// {available, source, item_id, name, amount} for the current water cost.
  Value water_tool_supply(const Value& state) const { return _tools.water_supply(state); }
  int64_t harvest_yield(const Value& state, const Value& plot, const Value& crop,
                        bool with_manager = true) const {
    return _harvest.harvest_yield(state, plot, crop, with_manager);
  }
  /// {water_plot_ids, water_item_id, water_cost_each, manure_plot_id, inventory_cost, work_count}.
  Value labor_round_plan(const Value& state) const { return _dew.labor_round_plan(state); }
  /// {plot_updates, inventory_change, task_updates, watered, manured}.
  Value labor_round_effects(const Value& state) const { return _dew.labor_round_effects(state); }
  /// The weather's farm effect from the configured table (the built-in one when none).
  Value farm_effect_for_weather(const std::string& weather_key) const {
    return _growth.farm_effect_for_weather(weather_key);
  }

  static std::string fertility_state_for_value(int64_t fertility) {
    return FarmSection::fertility_state_for_value(fertility);
  }
  /// One third of the growth days, rounded, at least 1.
  static int64_t suihua_step(int64_t growth_days) { return FarmDew::suihua_step(growth_days); }
  static std::string chinese_numeral(int64_t n) { return FarmSection::chinese_numeral(n); }

 private:
  // Command rows: each forwards to the part that owns the command.
  kit::Verdict check_tool(const Value& state, const Value& command) const;
  Value build_tool(const Value& state, const Value& command, Value& rolls) const;
  Value preview_tool(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  kit::Verdict check_select_plot(const Value& state, const Value& command) const;
  Value build_select_plot(const Value& state, const Value& command, Value& rolls) const;
  Value preview_select_plot(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  kit::Verdict check_select_holding(const Value& state, const Value& command) const;
  Value build_select_holding(const Value& state, const Value& command, Value& rolls) const;
  Value preview_select_holding(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  kit::Verdict check_purchase(const Value& state, const Value& command) const;
  Value build_purchase(const Value& state, const Value& command, Value& rolls) const;
  Value preview_purchase(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  kit::Verdict check_manager(const Value& state, const Value& command) const;
  Value build_manager(const Value& state, const Value& command, Value& rolls) const;
  Value preview_manager(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  kit::Verdict check_plant(const Value& state, const Value& command) const;
  Value build_plant(const Value& state, const Value& command, Value& rolls) const;
  Value preview_plant(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  kit::Verdict check_harvest(const Value& state, const Value& command) const;
  Value build_harvest(const Value& state, const Value& command, Value& rolls) const;
  Value preview_harvest(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  kit::Verdict check_dew(const Value& state, const Value& command) const;
  Value build_dew(const Value& state, const Value& command, Value& rolls) const;
  Value preview_dew(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  kit::Verdict check_labor(const Value& state, const Value& command) const;
  Value build_labor(const Value& state, const Value& command, Value& rolls) const;
  Value preview_labor(const Value& state, const Value& command, const kit::Verdict& verdict) const;

  // In dependency order: each part reads only those above it.
  FarmCatalog _catalog;
  FarmSection _section;
  FarmGrowth _growth;
  FarmHoldings _holdings;
  FarmTools _tools;
  FarmHarvest _harvest;
  FarmDew _dew;
  FarmMonthlyPlan _plan;
  FarmReadModel _read_model;
};

}  // namespace tv
