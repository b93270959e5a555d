#pragma once
// BenchGame: the scripted game every benchmark starts from, and the small
// timing helpers they share. A benchmark compares the core with its floor (the
// cheapest work that does the same job) inside one process, sample by sample,
// so a busy machine slows both sides alike and the ratio still holds.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Value.h"

namespace tv {
class GameDataCenter;
}

namespace tv::bench {

/// Points res:// at the repo's packaged files and user:// at the bench folder.
void init_roots();

/// The commands of one scripted day: survival actions, gathering and story,
/// ending with the rest that settles the day.
std::vector<Value> day_commands();

/// The fixed mix the command benchmark dispatches (one scripted day).
std::vector<Value> command_mix();

/// A hub from new_chapter1 played through `days` scripted days.
std::unique_ptr<GameDataCenter> played_hub(int days);

/// Seconds since `start`.
inline double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// The median of the samples (0 when empty); sorts them.
double median(std::vector<double>& samples);

}  // namespace tv::bench
