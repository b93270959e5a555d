#pragma once
// The chapter-one long-form household economy: the food and water accounts, the
// estate's population, five threat meters, the phase timeline with its route
// scores and milestones, and the one pending household event.
//
// Invariants: never writes the state; every operation returns effects or read
// rows. With the configuration's `enabled` false the daily steps, the observer,
// the water preview and ledger and the spoilage forecast answer nothing. The
// sections it owns (`economy`, `population`, `threat`, `chapter1_phase`) reach
// the state only through `chapter1_longform_change`. The household events and
// the population actions are decided by Chapter1HouseholdEvents and
// Chapter1PopulationActions, which this module routes its commands to.

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/KeyFinder.h"
#include "ui/gameplay/core/FoodEconomyResolver.h"
#include "ui/gameplay/core/TableModule.h"
#include "ui/gameplay/longform/IChapter1LongformSystem.h"

namespace tv {

class Chapter1LongformSystem : public TableModule<Chapter1LongformSystem, IChapter1LongformSystem> {
 public:
  static constexpr int64_t TIMELINE_REVISION = 2;
  static constexpr size_t DAILY_SUMMARY_LIMIT = 30;
  static constexpr size_t SPOILAGE_EVENT_LIMIT = 30;
  static constexpr size_t STORAGE_LOG_LIMIT = 8;

  /// `config` is the balance's `chapter1_longform` section; `item_catalog` the
  /// merged catalog {items: [...]}; `roster_config` the roster data {members: [...]}.
  Chapter1LongformSystem(const Value& config, const Value& item_catalog, const Value& roster_config);

  /// The balance's `chapter1_longform` section as given.
  const Value& config() const { return _config; }
  /// All five routes at 0.
  static Value default_route_scores();

  // --- Protocol -----------------------------------------------------------------
  /// A choice for the pending household event, and the three population actions.
  static const CommandTable<Chapter1LongformSystem>& command_table();
  /// The four sections for an empty state (see `initial_sections` for a real one).
  Value initial_state() const override;
  Value observe_command(const Value& before, const Value& state, const Value& command,
                        const Value& result) const override;

  // --- Sections and timeline ---------------------------------------------------------
  Value initial_sections(const Value& state) const override;
  Value ensure_sections(const Value& state) const override;
  bool needs_timeline_reconcile(const Value& state) const override;
  Value reconcile_longform_start(const Value& state) const override;
  std::string phase_id_for_day(int64_t day) const;
  /// max(1, today - longform_start_day + 1) once started, else 0.
  static int64_t longform_day(const Value& state);
  static bool longform_active(const Value& state);

  // --- Food and water -------------------------------------------------------------
  double household_food_need() const;
  double daily_food_need(const Value& state) const;
  int64_t daily_water_need(const Value& state) const;
  /// Eats `need` food value: rations served, the carried remainder, grain, then
  /// the inventory in the consumption order. {grain_sheng, inventory, shortage,
  /// food_remainder, risky_value_consumed, risky_health_risk, remaining_food}.
  Value food_consumption(const Value& state, double need) const;
  /// The day's water settlement of the state as it stands (also when disabled).
  Value water_settlement(const Value& state) const;
  /// (food value held + grain + the economy's remainder) / need, one decimal.
  double food_days_of(const Value& state, const Value& economy, double need) const;
  Value settle_consumption_before_production(const Value& state) const override;
  Value preview_water_settlement(const Value& state) const override;
  Value water_ledger(const Value& state) const override;
  Value food_need_breakdown(const Value& state) const override;
  Value hired_rations(const Value& state) const override;
  const SectionReads& overview_reads() const override;
  Value water_need_breakdown(const Value& state) const override;

  // --- Spoilage --------------------------------------------------------------------
  double spoilage_rate(const Value& state, const std::string& item_id) const;
  // What the store's warehouse and window take off every rate.
  double spoilage_reduction(const Value& state) const;
  double spoilage_rate(const std::string& item_id, double reduction) const;
  int64_t grace_days(const std::string& item_id) const;
  Value settle_spoilage_after_storage(const Value& state) const override;
  Value spoilage_forecast(const Value& state) const override;

  // --- Day close and summaries -----------------------------------------------------
  Value settle_day_after_production(const Value& state) const override;
  Value settle_day_appending_rows(const Value& state) const override;
  void write_first_hour_final_summary(Value& state) const override;
  /// The sections a day close is rewriting, read in place of the state's own
  /// (null: the state's), so the readers need no copy of the state.
  struct Rewritten {
    const Value* economy = nullptr;
    const Value* population = nullptr;
    const Value* threat = nullptr;
    const Value* phase = nullptr;  // chapter1_phase
  };
  /// The daily ledger text from the state with the updated sections in place.
  std::string daily_summary_text(const Value& state, double food_shortage) const {
    return daily_summary_text(state, food_shortage, Rewritten{});
  }
  std::string daily_summary_text(const Value& state, double food_shortage, const Rewritten& rewritten) const;

 private:
  /// The day's water need with the water rules on, and its rows when `items` is given.
  int64_t water_need_sum(const Value& state, Value* items) const;
  /// The settlement, with its inventory change only when asked for.
  Value water_settlement(const Value& state, bool with_change) const;
  kit::Verdict check_event(const Value& state, const Value& command) const;
  Value build_event(const Value& state, const Value& command, Value& rolls) const;
  Value preview_event(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  kit::Verdict check_population(const Value& state, const Value& command) const;
  Value build_population(const Value& state, const Value& command, Value& rolls) const;
  Value preview_population(const Value& state, const Value& command, const kit::Verdict& verdict) const;

  Value settle_day(const Value& state, bool rows_whole) const;
  bool enabled() const;
  const Value& water_config() const;
  const Value& item(const std::string& id) const;
  std::vector<std::string> companions(const Value& state) const;
  void apply_route_rule(Value& phase, const std::string& rule_id) const;
  Value summary_record(const Value& state, const Rewritten& rewritten, int64_t day, const Value& scores,
                       bool first_hour_final) const;
  void write_phase_summary(const Value& state, const Rewritten& rewritten, Value& phase) const;

  Value _config;
  Value _items;                          // item id -> record
  KeyIndex _item_index{_items};          // of `_items`: a wide store looks up each item at once
  FoodValueTable _food_values{_items};   // of `_items`: the store's worth summed without reading records
  std::vector<std::string> _item_order;  // catalog order
  // Item id -> its tags' loss rate before the store's reduction (none: nothing spoils).
  std::unordered_map<std::string, double> _spoil_base;
  Value _members;  // roster member id -> record
};

}  // namespace tv
