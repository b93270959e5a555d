/*
 * Turns minutes of work into a short Chinese duration, rounding to half shichen below a day and to
 * whole shichen from a day on.
 */
#include "ui/gameplay/time/WorkDurationText.h"

#include <algorithm>

#include "engine/core/Text.h"
#include "engine/core/Value.h"

namespace tv {

namespace {

// --- Player-facing texts -------------------------------------------------------
constexpr const char* SOON = "即将落成";
constexpr const char* UNDER_HALF = "不足半时辰";
constexpr const char* HALF = "半个时辰";
constexpr const char* SHICHEN_AND_HALF = "%d时辰半";
constexpr const char* SHICHEN = "%d时辰";
constexpr const char* DAYS = "%d天";
constexpr const char* DAYS_AND_HALF = "%d天半";
constexpr const char* DAYS_AND_SHICHEN = "%d天%d时辰";

}  // namespace

std::string WorkDurationText::of(int64_t minutes, int64_t per_shichen) {
  if (minutes <= 0) return SOON;
  const auto p = static_cast<double>(std::max<int64_t>(1, per_shichen));
  // 25 minutes at 10 per shichen are 5 halves, said as two and a half shichen; 2 minutes round to
  // 0 halves.
  const int64_t halves = round_to_int(static_cast<double>(minutes) / (p * 0.5));
  if (halves <= 0) return UNDER_HALF;
  if (halves == 1) return HALF;
  const int64_t shichen = halves / 2;
  if (shichen < 12) return fmt(halves % 2 != 0 ? SHICHEN_AND_HALF : SHICHEN, shichen);
  // Getting here takes at least 24 halves, so `whole` is at least 12 and `days` at least 1.
  const int64_t whole = round_to_int(static_cast<double>(minutes) / p);
  const int64_t days = whole / 12;
  const int64_t rest = whole % 12;
  if (rest == 0) return fmt(DAYS, days);
  if (rest == 6) return fmt(DAYS_AND_HALF, days);
  return fmt(DAYS_AND_SHICHEN, days, rest);
}

}  // namespace tv
