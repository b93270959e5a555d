#include "BenchGame.h"

#include <algorithm>

#include "engine/core/Files.h"
#include "ui/gameplay/core/GameDataCenter.h"

namespace tv::bench {

void init_roots() {
  files::set_res_root(TOLVASH_BENCH_RES_DIR);
  files::make_dirs(TOLVASH_BENCH_USER_DIR);
  files::set_user_root(TOLVASH_BENCH_USER_DIR);
}

std::unique_ptr<GameDataCenter> new_played_hub() { return GameDataCenter::new_chapter1(play_options()); }

// ============================================================================
// The played states
// ============================================================================

GameDataCenter& played_hub() {
  static std::unique_ptr<GameDataCenter> hub = [] {
    init_roots();
    return new_played_hub();
  }();
  return *hub;
}

const std::vector<PlayedState>& played_states() {
  static const std::vector<PlayedState> states =
      play::play_moments(played_hub(), {{"day1", 1}, {"day10", 10}, {"day31", 31}});
  return states;
}

double median(std::vector<double>& samples) {
  if (samples.empty()) return 0.0;
  std::sort(samples.begin(), samples.end());
  const size_t mid = samples.size() / 2;
  return samples.size() % 2 ? samples[mid] : (samples[mid - 1] + samples[mid]) / 2.0;
}

}  // namespace tv::bench
