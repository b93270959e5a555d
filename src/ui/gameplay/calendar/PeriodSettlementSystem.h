#pragma once
// PeriodSettlementSystem: the module "period". One command,
// "calendar.advance_period", settles thirty days at once: the month is
// computed in one pass (MonthlyDomainPlans), returned as one effect bundle,
// and the clock jumps thirty days with an "aggregate_period" step, so none of
// the thirty daily settlements runs.
//
// Invariants: it keeps no game state of its own and returns effects, with one
// exception: it writes the top-level key "pending_period_resume" itself when
// an interruption refuses a settlement; the month's `period_result` removes it
// when it lands. A resumed month uses the policies stored at the refusal.
//
// Its one command is a row of a command table, so the preview is exactly the
// check. The settle is the table's, plus what a refusal by an interruption
// records (the only refusal that changes anything): the table's settle carries
// no effects on a refusal, hence no TableModule here.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "ui/gameplay/calendar/IPeriodSettlementSystem.h"
#include "ui/gameplay/calendar/MonthlyDomainPlans.h"
#include "ui/gameplay/core/CommandTable.h"

namespace tv {

class PeriodSettlementSystem : public IPeriodSettlementSystem {
 public:
  static constexpr int64_t PERIOD_DAYS = 30;
  static constexpr const char* PENDING_KEY = "pending_period_resume";

  /// `venture_config`: the parsed "ventures_chapter1.json". Either plan may be
  /// empty (no farm or pawn module): its contribution is then empty.
  explicit PeriodSettlementSystem(const Value& venture_config = Value::object(),
                                  MonthlyDomainPlans::FarmPlanFn farm_plan = {},
                                  MonthlyDomainPlans::PawnPlanFn pawn_plan = {});

  static const CommandTable<PeriodSettlementSystem>& command_table();
  const std::vector<std::string>& handled() const override;
  bool can_handle(const std::string& type) const override;
  Value preview(const Value& state, const Value& command) const override;
  /// `state` must be the hub's live state: an interruption's pending record is
  /// written into it.
  Value settle(const Value& state, const Value& command, Value& rolls) const override;
  Value build_snapshot(const Value& state) const override;
  const SectionReads& overview_reads() const override;
  const SectionReads& month_draft_reads() const override;
  const std::vector<std::string>* month_draft_market_members() const override;
  /// The effective policies and their forecast.
  MonthForecast month_forecast(const Value& state) const override;
  Value month_draft(const Value& state) const override;
  MonthForecast month_forecast_from(const Value& state, const Value& draft) const override;
  MonthForecast month_figures_from(const Value& state, const Value& draft) const override;
  Value build_snapshot_from(const Value& state, MonthForecast forecast) const override;

  Value preview_settlement(const Value& state, const Value& policies) const override;
  Value forecast_settlement(const Value& state, const Value& policies) const override;
  Value resume_after_interruption(Value& state) const override;
  void apply_period_result(Value& state, const Value& change) const override;

  /// The four policies the month runs with: the calendar's stored ones, the
  /// defaults, and the legacy single policy filling one category left unset.
  static Value effective_policies(const Value& state);
  /// {id, title, body, emphasis} of what stops a settlement now, or {}.
  static Value _active_interruption(const Value& state);
  /// The period effects of a month result.
  static Value _period_effects(const Value& state, const std::string& policy_id, const Value& policies,
                               const Value& month);

  const MonthlyDomainPlans& plans() const { return _plans; }

 private:
  kit::Verdict check_advance(const Value& state, const Value& command) const;
  Value build_advance(const Value& state, const Value& command, Value& rolls) const;
  Value preview_advance(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value _resume_from_record(const Value& state) const;

  MonthlyDomainPlans _plans;
};

}  // namespace tv
