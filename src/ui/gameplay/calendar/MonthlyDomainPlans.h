#pragma once
// MonthlyDomainPlans: the month computation of the monthly settlement. From
// the state and the four period policies it builds one month result: one
// inventory change, one silver change, the threat update, the domain changes
// (farm, trade, roster, manor, pawn shop), the departures and the summary
// lines that become the settlement's body.
//
// Invariants: it never writes the state (the farm and pawn plans it asks for
// are pure as well); the plans are merged in one fixed order, each later plan
// seeing the stock the earlier ones left; an inventory change never holds a
// zero entry. Unpaid wages are booked once, as staff arrears: the purse is
// charged only the wages it could pay.
//
// Sections of the source: texts; inventory arithmetic; domain plans (farm,
// jobs, ventures, sales, staff, food); the month computation.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Value.h"

namespace tv {

class MonthlyDomainPlans {
 public:
  static constexpr int64_t PERIOD_DAYS = 30;

  /// The farm's harvests over [start day, end day]:
  /// {grain_gain, inventory_change, farm_change, summary, harvested_count}. Pure.
  using FarmPlanFn = std::function<Value(const Value& state, int64_t start_day, int64_t end_day)>;
  /// The pawn shop's effect fragments for a jump of `days` days. Pure.
  using PawnPlanFn = std::function<Value(const Value& state, int64_t days)>;

  /// `adapters`: the monthly venture adapters (see build_adapters). Either plan may be empty.
  MonthlyDomainPlans(Value adapters = Value::array(), FarmPlanFn farm_plan = {}, PawnPlanFn pawn_plan = {});

  /// Every "ventures" entry with a non-empty "monthly_adapter": a copy of the
  /// adapter with `venture_id` set to the entry's id.
  static Value build_adapters(const Value& venture_config);
  const Value& adapters() const { return _adapters; }

  // --- The month ---------------------------------------------------------------
  /// The month result for these policies {production, trade, staff, defense}.
  Value _settle_policy_bundle(const Value& state, const Value& policies) const;
  /// The same month; without `domain_changes` its roster_change, manor_change
  /// and trade_change are {} (no section is copied for them). Every figure,
  /// line and the inventory, currency and resource changes are the same.
  Value _settle_policy_bundle(const Value& state, const Value& policies, bool domain_changes) const;
  /// The same month in two steps: the draft reads all the month reads but
  /// the purse and the threat, which finishing it reads. A draft kept while
  /// nothing else it reads moved finishes as a fresh one would.
  Value _month_draft(const Value& state, const Value& policies, bool domain_changes) const;
  Value _finish_month(const Value& state, Value draft) const;
  /// The same finish of a draft that stays kept: read in place, only what
  /// the month holds copied out of it.
  Value _finish_month_in_place(const Value& state, const Value& draft) const;
  /// Of the same finish only the figures {silver_wen, requested_, affordable_
  /// and actual_silver_delta, unpaid_cost, grain_gain, soap_gain,
  /// venture_gains}, each as the whole finish gives it.
  static Value _month_figures_in_place(const Value& state, const Value& draft);

  // --- Domain plans ------------------------------------------------------------
  /// The farm module's plan from today to today + 30, or an empty plan.
  Value _farm_monthly_plan(const Value& state) const;
  /// Plots whose crop_id is non-empty.
  static int64_t _planted_plot_count(const Value& state);
  /// {farm_gain, workshop_batches, trade_silver, patrol_reduction, summary}.
  static Value _monthly_job_contribution(const Value& state, const Value& records);
  /// {gains, inventory_change, shortages} for `planned` batches per scaled venture.
  Value _venture_monthly_plan(const Value& state, int64_t planned) const;
  /// {silver_wen, inventory_change, summary}: the month's sales under the trade policy.
  Value _trade_monthly_plan(const Value& state, const Value& policies, const Value& change) const;
  /// Σ daily_wage × active_days.
  static int64_t _monthly_staff_cost_from_records(const Value& records);
  /// Σ daily_ration × active_days.
  static int64_t _monthly_staff_ration_cost_from_records(const Value& records);
  /// max(2, family × 2) portions.
  static int64_t _household_monthly_food_need(const Value& state);
  /// Takes up to `need` portions of food into the change; returns the portions missing.
  static int64_t _consume_food_into_change(const Value& state, Value& change, int64_t need);
  /// max(0, inventory count + change).
  static int64_t _sellable_after_delta(const Value& state, const Value& change, const std::string& item);
  /// True when every cost item is available in at least its amount.
  static bool _can_pay_from_delta(const Value& state, const Value& change, const Value& cost);
  /// The venture stands at "scale" and its "venture_<id>_scaled" unlock is not false.
  static bool _venture_scaled(const Value& state, const std::string& venture_id);

  // --- Inventory arithmetic ------------------------------------------------------
  /// Adds a non-zero delta; a sum of 0 removes the key.
  static void _add_inventory_delta(Value& change, const std::string& item, int64_t delta);
  static void _merge_inventory_change(Value& target, const Value& source);
  /// Adds integer values key by key; a non-dictionary source is ignored.
  static void _merge_numeric_change(Value& target, const Value& source);

 private:
  /// The month's silver: what it asks, what the purse covers and what it cannot.
  struct Silver {
    int64_t requested = 0;
    int64_t affordable = 0;
    int64_t uncovered = 0;
  };
  static Silver _silver(const Value& state, const Value& draft);
  /// Both finishes: a draft of their own is moved from, a kept one copied from.
  template <typename Draft>
  Value _finish(const Value& state, Draft& draft) const;

  Value _adapters;
  FarmPlanFn _farm_plan;
  PawnPlanFn _pawn_plan;
};

}  // namespace tv
