/*
 * Draws each number from one generator, built and seeded from the clock on first use; calling seed
 * first still builds it, then reseeds it, so tests get repeatable draws.
 */
#include "ui/animation/UiRandom.h"

#include "engine/core/Clock.h"
#include "engine/core/Random.h"

namespace tv::ui {
namespace {

SeededRng& rng() {
  static SeededRng generator(Clock::ticks_usec() ^ uint64_t(Clock::unix_time() * 1000.0));
  return generator;
}

}  // namespace

double UiRandom::randf() { return rng().randf(); }
double UiRandom::range(double lo, double hi) { return lo + (hi - lo) * rng().randf(); }
int64_t UiRandom::index(int64_t lo, int64_t hi) { return rng().randi_range(lo, hi); }
void UiRandom::seed(uint64_t seed) { rng().set_seed(seed); }

}  // namespace tv::ui
