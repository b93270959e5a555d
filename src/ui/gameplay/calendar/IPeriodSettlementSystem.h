#pragma once
// The monthly period settlement's services the hub calls (see
// ui/gameplay/core/GameModule.h). It alone among modules writes one top-level
// key itself: "pending_period_resume".

#include <string>
#include <vector>

#include "ui/gameplay/core/GameModule.h"

namespace tv {

class IPeriodSettlementSystem : public GameModule {
 public:
  /// After the interruption was resolved: {"effects", "result"}.
  virtual Value resume_after_interruption(Value& state) const = 0;
  /// The "period_result" effect.
  virtual void apply_period_result(Value& state, const Value& change) const = 0;
  /// The month result for these policies (the calendar's effective ones when
  /// `policies` is empty). Writes nothing. A settlement without a month
  /// computation answers {}.
  virtual Value preview_settlement(const Value& /*state*/, const Value& /*policies*/) const {
    return Value::object();
  }
  /// preview_settlement for a read model: every figure, line and the
  /// inventory, currency and resource changes are the same; the domain
  /// changes (roster, manor, trade) may be left {}.
  virtual Value forecast_settlement(const Value& state, const Value& policies) const {
    return preview_settlement(state, policies);
  }

  /// The month forecast the overview shows, worked out once for a snapshot
  /// that also hands it to the calendar: `month` is forecast_settlement for
  /// `policies`, worked out by `source` for one state.
  struct MonthForecast {
    const IPeriodSettlementSystem* source = nullptr;  // null: nothing worked out
    Value policies = Value::object();
    Value month = Value::object();
  };
  /// The forecast build_snapshot would work out for `state`; by default none.
  virtual MonthForecast month_forecast(const Value& /*state*/) const { return {}; }
  /// month_forecast in two steps, for a caller that keeps the first between
  /// builds: the draft reads all the forecast reads but the purse and the
  /// threat, which finishing it reads. By default no draft, and the finish
  /// works the forecast out whole.
  virtual Value month_draft(const Value& /*state*/) const { return Value(); }
  /// What `month_draft` reads (all the forecast reads but the purse and the
  /// threat; the market's other fields are compared by value besides).
  virtual const SectionReads& month_draft_reads() const { return any_reads(); }
  /// The market's members `month_draft` reads, or none named: then the whole
  /// market but its purse is compared by value.
  virtual const std::vector<std::string>* month_draft_market_members() const { return nullptr; }
  virtual MonthForecast month_forecast_from(const Value& state, const Value& /*draft*/) const {
    return month_forecast(state);
  }
  /// month_forecast_from with `month` holding only its figures (the silver,
  /// grain, soap and ventures), for a caller that shows no more of it; by
  /// default the whole.
  virtual MonthForecast month_figures_from(const Value& state, const Value& draft) const {
    return month_forecast_from(state, draft);
  }
  /// build_snapshot of `state` from month_forecast of the same state (moved
  /// from); by default the plain build.
  virtual Value build_snapshot_from(const Value& state, MonthForecast /*forecast*/) const {
    return build_snapshot(state);
  }
};

}  // namespace tv
