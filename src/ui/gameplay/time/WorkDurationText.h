#pragma once
// How long a piece of work still takes, in the clock's words: half a shichen,
// shichen, days. Work is counted in minutes, `per_shichen` of them to one
// shichen (a rate below one counts as one). The workshop's queue and the
// workshop page say their durations through this one rule.

#include <cstdint>
#include <string>

namespace tv {

class WorkDurationText {
 public:
  static constexpr int64_t DEFAULT_MINUTES_PER_SHICHEN = 10;

  /// "即将落成" when nothing is left; "不足半时辰", "半个时辰", "%d时辰", "%d时辰半"
  /// below a day; "%d天", "%d天半", "%d天%d时辰" from a day on.
  static std::string of(int64_t minutes, int64_t per_shichen = DEFAULT_MINUTES_PER_SHICHEN);
};

}  // namespace tv
