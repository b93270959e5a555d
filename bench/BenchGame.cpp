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

namespace {

Value survival(const char* action_id) {
  return Value{{"type", "survival.execute_action"}, {"action_id", action_id}};
}
Value collect(const char* source_id) { return Value{{"type", "resource.collect"}, {"source_id", source_id}}; }

}  // namespace

std::vector<Value> day_commands() {
  return {collect("dry_brush_wood"),        survival("daily_water_plan"),  collect("well_water"),
          survival("identify_wild_greens"), collect("muddy_hollow_water"), Value{{"type", "story.advance"}},
          survival("daily_food_plan"),      survival("rest_conserve")};
}

std::vector<Value> command_mix() { return day_commands(); }

std::unique_ptr<GameDataCenter> played_hub(int days) {
  auto hub = GameDataCenter::new_chapter1();
  for (int day = 0; day < days; ++day)
    for (const Value& command : day_commands()) hub->dispatch(command);
  return hub;
}

double median(std::vector<double>& samples) {
  if (samples.empty()) return 0.0;
  std::sort(samples.begin(), samples.end());
  const size_t mid = samples.size() / 2;
  return samples.size() % 2 ? samples[mid] : (samples[mid - 1] + samples[mid]) / 2.0;
}

}  // namespace tv::bench
