#pragma once
// CalendarSystem: the module "calendar". It keeps the `calendar` section: a
// date mirror of the clock, the standing monthly policy of each category, an
// optional ten-day policy, the monthly council's readiness, a pending
// interruption of the monthly settlement and the history of settled months.
// It builds `calendar_overview` with the policy cards, the risk forecast and
// the projected changes of the next month.
//
// Invariants: a policy is stored as the option it resolves to (a legacy alias
// id or a mismatched category never reaches the stored policies), so what is
// stored, what the settlement acts on and what is narrated agree. Only the
// clock mirror writes `absolute_day`. History holds at most 18 records,
// newest first. The monthly settlement itself belongs to the period module,
// which the calendar only asks for its preview.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "ui/gameplay/calendar/ICalendarSystem.h"
#include "ui/gameplay/calendar/IPeriodSettlementSystem.h"
#include "ui/gameplay/core/TableModule.h"

namespace tv {

class CalendarSystem : public TableModule<CalendarSystem, ICalendarSystem> {
 public:
  static constexpr int64_t HISTORY_LIMIT = 18;

  /// `period`: the settlement module the hub created first (may be null: no projection).
  explicit CalendarSystem(const IPeriodSettlementSystem* period = nullptr);

  /// production grain_focus, trade internal_stability, staff careful_work, defense hold_walls.
  static const Value& DEFAULT_PERIOD_POLICIES();
  /// A copy of the option with `category`, `group_title` and `icon`, or {}
  /// when nothing is found. A legacy alias id resolves to its own option
  /// whatever category is given.
  static Value lookup_policy(const std::string& category, const std::string& policy_id);
  /// True when the monthly council may be held today (day 30 on, first hour
  /// done, the day-30 summary written).
  static bool monthly_ready(const Value& state);

  /// One row per command: its check, its build and its preview texts.
  static const CommandTable<CalendarSystem>& command_table();
  Value initial_state() const override;
  Value ensure_state_defaults(const Value& section, const Value& state) const override;
  /// The day step: {calendar_change: the whole refreshed section} or {}.
  Value daily_effects(const Value& state, const Value& balance) const override;
  /// `calendar_overview`.
  Value build_snapshot(const Value& state) const override;
  const SectionReads& overview_reads() const override { return _reads; }
  Value build_snapshot_with(const Value& state,
                            const IPeriodSettlementSystem::MonthForecast& forecast) const override;
  void refresh_forecast(Value& view, const Value& state,
                        const IPeriodSettlementSystem::MonthForecast& forecast) const override;
  void remake_snapshot_with(Value& view, Value& cards_read, const Value& state,
                            const IPeriodSettlementSystem::MonthForecast& forecast) const override;

  void sync_clock_mirror(Value& state) const override;
  void apply_calendar_change(Value& state, const Value& change) const override;

 private:
  kit::Verdict check_period_policy(const Value& state, const Value& command) const;
  kit::Verdict check_ten_day_policy(const Value& state, const Value& command) const;
  kit::Verdict check_resolve_interruption(const Value& state, const Value& command) const;
  Value build_period_policy(const Value& state, const Value& command, Value& rolls) const;
  Value build_ten_day_policy(const Value& state, const Value& command, Value& rolls) const;
  Value build_resolve_interruption(const Value& state, const Value& command, Value& rolls) const;
  Value preview_period_policy(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_ten_day_policy(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_resolve_interruption(const Value& state, const Value& command,
                                     const kit::Verdict& verdict) const;

  Value _section(const Value& state) const;
  /// ensure_state_defaults on a section this call owns (no further copy).
  Value _defaulted(Value section) const;
  /// The month's projected changes written over `out` (a kept projection's
  /// records are written where they stand when they hold the same keys in
  /// order; anything else is built anew).
  void _projected_changes(Value& out, const Value& state, const Value& section,
                          const IPeriodSettlementSystem::MonthForecast* forecast) const;
  /// `kept` and `cards_read` (both or neither): a view of any state and what
  /// its cards read, whose cards are moved over when that reads the same now;
  /// `cards_read` is set to what this build's cards read.
  Value _build(const Value& state, const IPeriodSettlementSystem::MonthForecast* forecast,
               Value* kept = nullptr, Value* cards_read = nullptr) const;
  static void _build_cards(Value& view, const Value& section, const std::string& active_policy);
  /// The risks written over `risks` the same way.
  static void _risk_forecast(Value& risks, const Value& state);

  const IPeriodSettlementSystem* _period;
  SectionReads _reads;  // its own and the month forecast's
};

}  // namespace tv
