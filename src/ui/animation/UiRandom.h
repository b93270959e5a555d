#pragma once
// UiRandom: the app's general random source for sound and visual effects
// (pitch jitter, variants, shakes). Never the game's roll buffer, which must
// stay untouched by anything a player merely sees or hears. Seeded from the
// clock on first use; tests seed it. Main thread only.

#include <cstdint>

namespace tv::ui {

class UiRandom {
 public:
  UiRandom() = delete;
  /// Uniform in [0, 1).
  static double randf();
  /// Uniform in [lo, hi].
  static double range(double lo, double hi);
  /// Uniform whole number in [lo, hi].
  static int64_t index(int64_t lo, int64_t hi);
  static void seed(uint64_t seed);
};

}  // namespace tv::ui
