// Peak resident memory of the headless runner after the scripted ten-day game:
// the runner answers the same requests a balance check sends (a new game, ten
// days of commands, a snapshot and a save record), then the process prints its
// ru_maxrss. Run it as its own process so nothing else counts.

#include <sys/resource.h>

#include <cstdio>

#include "BenchGame.h"
#include "cli/CliRunner.h"
#include "engine/core/Value.h"

int main() {
  tv::bench::init_roots();
  tv::cli::CliRunner runner({TOLVASH_BENCH_USER_DIR, TOLVASH_BENCH_RES_DIR});
  int failed = 0;
  auto ask = [&](tv::Value request) {
    const tv::Value answer = runner.handle_request(request);
    if (!tv::get_bool(answer, "ok")) ++failed;
  };
  ask(tv::Value{{"op", "new_game"}});
  for (int day = 0; day < 10; ++day)
    for (const tv::Value& command : tv::bench::day_commands())
      ask(tv::Value{{"op", "dispatch"}, {"command", command}});
  ask(tv::Value{{"op", "snapshot"}});
  ask(tv::Value{{"op", "to_save"}});

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("{\"peak_rss_kb\": %ld, \"failed_requests\": %d}\n", usage.ru_maxrss, failed);
  return failed == 0 ? 0 : 1;
}
