#pragma once
// The calendar's services the hub calls (see ui/gameplay/core/GameModule.h).

#include "ui/gameplay/calendar/IPeriodSettlementSystem.h"
#include "ui/gameplay/core/GameModule.h"

namespace tv {

class ICalendarSystem : public GameModule {
 public:
  /// What the overview reads but its risks and projection (the threat and the
  /// month's forecast, which `refresh_forecast` writes again).
  static const SectionReads& reads_but_forecast() {
    static const SectionReads reads = section_reads({"calendar", "story_flags"}, {&clock_reads()});
    return reads;
  }
  /// The "calendar_change" effect.
  virtual void apply_calendar_change(Value& state, const Value& change) const = 0;
  /// Refreshes the calendar's date mirror after a clock write.
  virtual void sync_clock_mirror(Value& state) const = 0;
  /// build_snapshot, its projection read from `forecast` (the period
  /// module's month forecast for this same state) when that was worked out
  /// by the calendar's own period module for the policies it projects.
  virtual Value build_snapshot_with(const Value& state,
                                    const IPeriodSettlementSystem::MonthForecast& /*forecast*/) const {
    return build_snapshot(state);
  }
  /// Rewrites, in a read model of this same state's calendar, date, clock and
  /// story flags, what the threat and the month's forecast give (the risks and
  /// the projection), where it stands.
  virtual void refresh_forecast(Value& view, const Value& state,
                                const IPeriodSettlementSystem::MonthForecast& forecast) const {
    view = build_snapshot_with(state, forecast);
  }
  /// `view` (an earlier build of any state, or null) made over into this
  /// state's build_snapshot_with; `cards_read` is what its policy cards read
  /// when it was built (null: not known), and is set to what they read now.
  /// The cards are kept while that reads the same.
  virtual void remake_snapshot_with(Value& view, Value& cards_read, const Value& state,
                                    const IPeriodSettlementSystem::MonthForecast& forecast) const {
    cards_read = Value();
    view = build_snapshot_with(state, forecast);
  }
};

}  // namespace tv
