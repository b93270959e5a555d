// Peak resident memory of the headless runner after the played game: a child
// process plays the packaged game to day 31 and hands over the commands it
// sent; this process then has the runner answer the same requests a balance
// check sends (a new game, every command, a snapshot and a save record) and
// prints its ru_maxrss. The playing happens in the child, so only the runner's
// own memory counts.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "BenchGame.h"
#include "cli/CliRunner.h"
#include "engine/core/Value.h"
#include "ui/gameplay/core/GameDataCenter.h"

int main() {
  tv::bench::init_roots();
  int pipe_fd[2];
  if (pipe(pipe_fd) != 0) return 1;
  const pid_t child = fork();
  if (child < 0) return 1;
  if (child == 0) {
    close(pipe_fd[0]);
    auto hub = tv::bench::new_played_hub();
    tv::bench::BenchPlayer player(*hub);
    player.play_to_day(31);
    FILE* out = fdopen(pipe_fd[1], "w");
    for (const tv::Value& command : player.sent())
      std::fprintf(out, "%s\n", tv::compact_json(command).c_str());
    std::fclose(out);
    _exit(0);
  }
  close(pipe_fd[1]);
  std::string lines;
  char buffer[65536];
  for (ssize_t n; (n = read(pipe_fd[0], buffer, sizeof buffer)) > 0;)
    lines.append(buffer, static_cast<size_t>(n));
  close(pipe_fd[0]);
  int status = 0;
  waitpid(child, &status, 0);

  tv::cli::CliRunner runner({TOLVASH_BENCH_USER_DIR, TOLVASH_BENCH_RES_DIR});
  int failed = 0, commands = 0;
  auto ask = [&](tv::Value request) {
    const tv::Value answer = runner.handle_request(request);
    if (!tv::get_bool(answer, "ok")) ++failed;
  };
  ask(tv::Value{{"op", "new_game"}, {"options", tv::bench::play_options()}});
  for (size_t start = 0; start < lines.size();) {
    const size_t end = lines.find('\n', start);
    const auto command = tv::parse_json(lines.substr(start, end - start));
    if (command) {
      ask(tv::Value{{"op", "dispatch"}, {"command", *command}});
      ++commands;
    }
    start = end == std::string::npos ? lines.size() : end + 1;
  }
  ask(tv::Value{{"op", "snapshot"}});
  ask(tv::Value{{"op", "to_save"}});

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("{\"peak_rss_kb\": %ld, \"commands\": %d, \"failed_requests\": %d}\n", usage.ru_maxrss,
              commands, failed);
  return failed == 0 && commands > 0 ? 0 : 1;
}
