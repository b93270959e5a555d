/*
 * Reads the clock out of a state dictionary, derives the calendar and the phase of day from it,
 * and works out what an advance or a day's end would change. Raw clock fields pass through
 * clock_day and clock_shichen, which force them into range, so the arithmetic behind them can rely
 * on a day of at least 1 and a shichen of 0 to 11. Calendar steps subtract 1 before dividing and
 * add 1 afterwards, because days, months and beats count from 1. compute_advance and settle_day
 * only return records; putting them into the state is left to the caller.
 */
#include "ui/gameplay/time/TimeProgressionSystem.h"

#include <algorithm>

#include "engine/core/Text.h"

namespace tv {

namespace {

// last_shichen is inclusive, and a phase starts right after the row before it: "afternoon" covers
// 5 to 7. Rows must stay in ascending order, since phase_for_shichen takes the first one that
// reaches the given shichen.
struct Phase {
  const char* id;
  int64_t last_shichen;
  const char* label;
};

// Phases by their last shichen, in day order.
constexpr Phase PHASES[] = {
    {"dawn", 1, "拂晓"}, {"morning", 4, "上午"}, {"afternoon", 7, "午后"},
    {"dusk", 9, "黄昏"}, {"night", 11, "夜间"},
};
constexpr const char* UNKNOWN_PHASE_LABEL = "上午";
constexpr const char* BEAT_LABELS[] = {"上旬", "中旬", "下旬"};

constexpr int64_t DEFAULT_SATIETY_INITIAL = 45;
constexpr int64_t DEFAULT_SATIETY_DAILY_DECAY = 15;
constexpr int64_t DEFAULT_REST_ENERGY_GAIN = 60;

int64_t whole_or(const Value& dict, std::string_view key, int64_t def) {
  const Value* v = find(dict, key);
  if (v == nullptr || !is_number(*v)) return def;
  return as_int(*v, def);
}

// The clock's fields as normalize_clock gives them, read in place (anything but
// an object reads as an empty clock: find answers nothing for it).
int64_t clock_day(const Value& clock) { return std::max<int64_t>(1, whole_or(clock, "absolute_day", 1)); }

// Clamps and does not wrap: a stored shichen of 15 reads as 11, not as 3 of the next day.
int64_t clock_shichen(const Value& clock) {
  return std::clamp<int64_t>(whole_or(clock, "shichen", 0), 0, TimeProgressionSystem::SHICHEN_PER_DAY - 1);
}

// Returns a reference, so the fallback is a static that outlives the call; a clock that is found
// is a reference into `state` itself.
const Value& state_clock(const Value& state) {
  static const Value none;
  const Value* clock = find(state, "calendar_clock");
  return clock != nullptr ? *clock : none;
}

}  // namespace

Value TimeProgressionSystem::normalize_clock(const Value& value) {
  Value clock = Value::object();
  reserve_members(clock, 2);
  clock["absolute_day"] = clock_day(value);
  clock["shichen"] = clock_shichen(value);
  return clock;
}

Value TimeProgressionSystem::clock_from_state(const Value& state) {
  return normalize_clock(state_clock(state));
}

int64_t TimeProgressionSystem::absolute_day_from_state(const Value& state) {
  return clock_day(state_clock(state));
}

int64_t TimeProgressionSystem::shichen_from_state(const Value& state) {
  return clock_shichen(state_clock(state));
}

// Day 3, shichen 5 gives (3 - 1) * 12 + 5 = 29.
int64_t TimeProgressionSystem::absolute_shichen_from_state(const Value& state) {
  const Value& clock = state_clock(state);
  return (clock_day(clock) - 1) * SHICHEN_PER_DAY + clock_shichen(clock);
}

Value TimeProgressionSystem::absolute_year_month(int64_t absolute_day) {
  const int64_t d = std::max<int64_t>(1, absolute_day);
  // Day 400: 399 / 30 + 1 is month 14 counted from the start, which the two lines below turn into
  // year 13 / 12 + 1 = 2 and month 13 % 12 + 1 = 2.
  const int64_t raw_month = (d - 1) / DAYS_PER_MONTH + 1;
  Value ym = Value::object();
  ym["year"] = (raw_month - 1) / MONTHS_PER_YEAR + 1;
  ym["month"] = (raw_month - 1) % MONTHS_PER_YEAR + 1;
  return ym;
}

int64_t TimeProgressionSystem::day_of_month(int64_t absolute_day) {
  return (std::max<int64_t>(1, absolute_day) - 1) % DAYS_PER_MONTH + 1;
}

int64_t TimeProgressionSystem::beat_index(int64_t absolute_day) {
  // Day 10 gives 9 / 10 + 1 = 1, day 11 gives 2 and day 30 gives 3, so beat_label's index into
  // BEAT_LABELS stays within 0 to 2.
  return (day_of_month(absolute_day) - 1) / 10 + 1;
}

std::string TimeProgressionSystem::beat_label(int64_t absolute_day) {
  return BEAT_LABELS[beat_index(absolute_day) - 1];
}

std::string TimeProgressionSystem::month_beat_text(int64_t absolute_day) {
  const Value ym = absolute_year_month(absolute_day);
  return fmt("%d年%d月%s", ym["year"], ym["month"], beat_label(absolute_day));
}

int64_t TimeProgressionSystem::days_to_next_beat(int64_t absolute_day) {
  const int64_t m = day_of_month(absolute_day);
  if (m <= 10) return 11 - m;
  if (m <= 20) return 21 - m;
  return 31 - m;
}

bool TimeProgressionSystem::monthly_active_from_state(const Value& state) {
  return get_bool(dict_ref(state, "story_flags"), MONTH_MODE_FLAG);
}

Value TimeProgressionSystem::initial_clock() const { return normalize_clock(Value::object()); }

std::string TimeProgressionSystem::phase_for_shichen(int64_t shichen) const {
  const int64_t s = std::clamp<int64_t>(shichen, 0, SHICHEN_PER_DAY - 1);
  for (const auto& phase : PHASES) {
    if (s <= phase.last_shichen) return phase.id;
  }
  // The clamp above and a last row ending at 11 mean the loop finds a phase first; this covers a
  // table that stops short.
  return PHASES[std::size(PHASES) - 1].id;
}

std::string TimeProgressionSystem::phase_label(const std::string& phase_id) const {
  for (const auto& phase : PHASES) {
    if (phase_id == phase.id) return phase.label;
  }
  return UNKNOWN_PHASE_LABEL;
}

Value TimeProgressionSystem::compute_advance(const Value& clock, int64_t shichen_delta,
                                             bool force_next_day) const {
  const Value start = normalize_clock(clock);
  const int64_t start_day = get_int(start, "absolute_day", 1);
  const int64_t start_shichen = get_int(start, "shichen", 0);
  int64_t target_day = start_day;
  int64_t target_shichen = 0;
  // A forced next day ignores shichen_delta and lands on shichen 0.
  if (force_next_day) {
    target_day = start_day + 1;
  } else {
    // A negative delta counts as 0, so time cannot run back. From day 3, shichen 10, a delta of 5
    // totals 15: day 4, shichen 3.
    const int64_t total = start_shichen + std::max<int64_t>(0, shichen_delta);
    target_day = start_day + total / SHICHEN_PER_DAY;
    target_shichen = total % SHICHEN_PER_DAY;
  }
  Value out = Value::object();
  out["absolute_day"] = target_day;
  out["shichen"] = target_shichen;
  out["days_advanced"] = std::max<int64_t>(0, target_day - start_day);
  out["previous_phase"] = phase_for_shichen(start_shichen);
  out["current_phase"] = phase_for_shichen(target_shichen);
  return out;
}

Value TimeProgressionSystem::settle_day(const Value& state, const Value& balance) const {
  const Value& survival = dict_ref(balance, "survival");
  const Value& initial = dict_ref(balance, "initial_state");
  const Value* current_v = find(state, "household_satiety");
  // household_satiety wins over satiety when both exist; the initial value from the balance is
  // used only when neither key does.
  if (current_v == nullptr) current_v = find(state, "satiety");
  const int64_t current = current_v != nullptr
                              ? as_int(*current_v, 0)
                              : whole_or(survival, "satiety_initial", DEFAULT_SATIETY_INITIAL);
  const int64_t decay = whole_or(survival, "satiety_daily_decay", DEFAULT_SATIETY_DAILY_DECAY);
  Value effects = Value::object();
  effects["resource_set"] = Value::object();
  // An absolute value to set, not a difference: 45 less 15 sets 30, and 10 less 15 stops at 0.
  effects["resource_set"]["household_satiety"] = std::max<int64_t>(0, current - decay);
  effects["energy_gain"] = whole_or(initial, "rest_conserve_energy_gain", DEFAULT_REST_ENERGY_GAIN);
  return effects;
}

}  // namespace tv
