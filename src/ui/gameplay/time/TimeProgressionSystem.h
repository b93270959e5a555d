#pragma once
// The shichen clock: its record, the phases of the day, the calendar derived
// from the absolute day, how an advance moves the clock, and the clock's own
// share of the end-of-day settlement.
//
// Invariants: a normalised clock is exactly {absolute_day >= 1, shichen 0..11};
// months have 30 days, years 12 months, no leap rules. The class holds no
// state; the static helpers read a state dictionary without changing it. Only
// the hub writes `calendar_clock`.

#include <cstdint>
#include <string>

#include "engine/core/Value.h"

namespace tv {

class TimeProgressionSystem {
 public:
  static constexpr int64_t SHICHEN_PER_DAY = 12;
  static constexpr int64_t DAYS_PER_MONTH = 30;
  static constexpr int64_t MONTHS_PER_YEAR = 12;
  static constexpr const char* MONTH_MODE_FLAG = "chapter1_day30_summary_completed";

  // --- Static helpers (read only) --------------------------------------------
  /// {absolute_day, shichen} from any value; a non-dictionary gives {1, 0}.
  static Value normalize_clock(const Value& value);
  static Value clock_from_state(const Value& state);
  static int64_t absolute_day_from_state(const Value& state);
  static int64_t shichen_from_state(const Value& state);
  /// Shichen elapsed since the start of day 1.
  static int64_t absolute_shichen_from_state(const Value& state);
  /// {year, month} of an absolute day.
  static Value absolute_year_month(int64_t absolute_day);
  /// Day of month 1..30.
  static int64_t day_of_month(int64_t absolute_day);
  /// Ten-day beat 1..3 of an absolute day.
  static int64_t beat_index(int64_t absolute_day);
  /// "上旬", "中旬" or "下旬".
  static std::string beat_label(int64_t absolute_day);
  /// "%d年%d月%s", e.g. 1年2月中旬 for day 45.
  static std::string month_beat_text(int64_t absolute_day);
  /// Days until the first day of the next beat (10 on a beat's first day, 1 on its last).
  static int64_t days_to_next_beat(int64_t absolute_day);
  /// Month mode: the day-30 summary has been completed.
  static bool monthly_active_from_state(const Value& state);

  // --- Instance operations ----------------------------------------------------
  Value initial_clock() const;
  Value ensure_clock_defaults(const Value& value) const { return normalize_clock(value); }
  /// "dawn", "morning", "afternoon", "dusk" or "night" (shichen clamped first).
  std::string phase_for_shichen(int64_t shichen) const;
  /// Player-facing label of a phase id; an unknown id gives "上午".
  std::string phase_label(const std::string& phase_id) const;
  std::string shichen_label(int64_t shichen) const { return phase_label(phase_for_shichen(shichen)); }
  /// {absolute_day, shichen, days_advanced, previous_phase, current_phase}.
  Value compute_advance(const Value& clock, int64_t shichen_delta, bool force_next_day = false) const;
  /// The clock's end-of-day effects: satiety decay and energy recovery.
  Value settle_day(const Value& state, const Value& balance) const;
};

}  // namespace tv
