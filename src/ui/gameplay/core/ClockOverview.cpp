/*
 * Turns the state's clock and its month mode into one flat object of numbers and ready-made header
 * texts. `build` settles day, shichen, phase and label first, because the texts below are put
 * together from those locals. The beat wording and the distance to the next beat come from static
 * functions of TimeProgressionSystem, so they work without a clock as well.
 */
#include "ui/gameplay/core/ClockOverview.h"

#include <algorithm>

#include "engine/core/Text.h"
#include "ui/gameplay/time/TimeProgressionSystem.h"

namespace tv {

namespace {

constexpr const char* DAY_TEXT = "第%d日";
constexpr const char* HEADER_SEPARATOR = " · ";
constexpr const char* PHASE_WITHOUT_CLOCK = "morning";

}  // namespace

Value ClockOverview::build(const Value& state, const TimeProgressionSystem* time) {
  int64_t day = 1;
  int64_t shichen = 0;
  std::string phase = PHASE_WITHOUT_CLOCK;
  std::string label;
  if (time != nullptr) {
    const Value clock = TimeProgressionSystem::clock_from_state(state);
    day = get_int(clock, "absolute_day", 1);
    shichen = get_int(clock, "shichen", 0);
    phase = time->phase_for_shichen(shichen);
    label = time->phase_label(phase);
  }
  const bool month_mode = TimeProgressionSystem::monthly_active_from_state(state);
  const std::string day_text = month_mode ? TimeProgressionSystem::month_beat_text(day) : fmt(DAY_TEXT, day);

  Value out = Value::object();
  out["current_day"] = day;
  out["current_shichen"] = shichen;
  // Clamped so that a stored shichen outside the day gives neither a negative nor an oversized
  // remainder: with 12 a day, shichen 5 leaves 7.
  out["shichen_left"] = std::clamp<int64_t>(TimeProgressionSystem::SHICHEN_PER_DAY - shichen, 0,
                                            TimeProgressionSystem::SHICHEN_PER_DAY);
  out["day_phase"] = phase;
  out["day_phase_label"] = label;
  out["month_mode"] = month_mode;
  out["day_text"] = day_text;
  out["time_text"] = label;
  // An empty label would leave the separator dangling, so the day text then stands alone.
  out["header_text"] = (month_mode || label.empty()) ? day_text : day_text + HEADER_SEPARATOR + label;
  const int64_t to_beat = TimeProgressionSystem::days_to_next_beat(day);
  out["days_to_next_beat"] = to_beat;
  out["next_beat_text"] = TimeProgressionSystem::month_beat_text(day + to_beat);
  return out;
}

}  // namespace tv
