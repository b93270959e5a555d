// The played game's observable output, printed as text: every command with its
// preview and result, the state after it, and every snapshot a screen can ask
// for (full, home, farm, storage, hunting; the tech tree's and the
// workshop's overviews inside the full one) after every command, so a snapshot
// cache that missed a change shows up at the command that made it. Large texts
// after each command are printed as their MD5 and length; at the start of every
// day they are printed whole. Then the save record, a rewind to the last
// checkpoint and a restart with memory, each played on for a few days.
//
// A speed change must leave this output byte for byte as it was: build the tool
// from the tree before and after the change and compare the two files.
//
// Usage: tolvash-bench-trace [last day (default 41)] > trace.txt
//        tolvash-bench-trace --days [last day]   one summary line per day
//        tolvash-bench-trace --record [last day (default 31)] > bench/played_taps.jsonl
//          the played commands from a new game until the clock reaches the
//          last day, one JSON line each, as the benchmarks replay them

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "BenchGame.h"
#include "engine/core/Md5.h"
#include "engine/core/Value.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/GameSaveCodec.h"

namespace {

using tv::Value;

void line(const char* label, const std::string& text) { std::printf("%s %s\n", label, text.c_str()); }
void digest(const char* label, const std::string& text) {
  std::printf("%s md5=%s bytes=%zu\n", label, tv::md5_hex(text).c_str(), text.size());
}

int64_t day_of(const Value& s) { return tv::get_int(tv::dict_ref(s, "calendar_clock"), "absolute_day", 1); }

void snapshots(tv::GameDataCenter& hub, bool whole) {
  auto out = whole ? line : digest;
  out("snapshot", tv::canonical_json(*hub.snapshot()));
  out("home", tv::canonical_json(*hub.snapshot_home()));
  for (const char* screen : {"farm", "storage", "hunting"})
    out(screen, tv::canonical_json(*hub.snapshot_for_screen(screen)));
  out("story", tv::canonical_json(hub.snapshot_story()));
  out("atmosphere", tv::canonical_json(hub.atmosphere_context()));
}

// Plays to `last_day`, printing every command.
void play(tv::GameDataCenter& hub, tv::bench::BenchPlayer& player, int64_t last_day) {
  int64_t day = 0;
  while (day_of(hub.state()) < last_day) {
    if (day_of(hub.state()) != day) {
      day = day_of(hub.state());
      std::printf("day %lld\n", static_cast<long long>(day));
      line("state", tv::canonical_json(hub.state()));
      snapshots(hub, true);
    }
    const Value command = player.next_command();
    if (command.empty()) break;
    line("command", tv::canonical_json(command));
    line("preview", tv::canonical_json(hub.preview(command)));
    // The player sends the command itself (it fills in ids from earlier results).
    const int64_t sent = player.commands_sent();
    if (!player.step() || player.commands_sent() == sent) break;
    line("result", tv::canonical_json(player.last_result()));
    digest("state", tv::canonical_json(hub.state()));
    snapshots(hub, false);
  }
}

void summary(int64_t last_day) {
  auto hub = tv::bench::new_played_hub();
  tv::bench::BenchPlayer player(*hub);
  for (int64_t day = 1; day <= last_day; ++day) {
    const bool alive = player.play_to_day(day);
    const Value& s = hub->state();
    const Value& run = tv::dict_ref(s, "run_state");
    std::printf(
        "day %lld status=%s beat=%s health=%lld commands=%lld locked_skipped=%zu state_kb=%.1f "
        "checkpoints_kb=%.1f\n",
        static_cast<long long>(day_of(s)), tv::get_string(run, "status").c_str(),
        tv::get_string(tv::dict_ref(s, "mainline_flow"), "active_beat_id").c_str(),
        static_cast<long long>(tv::get_int(s, "household_health")),
        static_cast<long long>(player.commands_sent()), player.skipped().size(),
        tv::compact_json(s).size() / 1024.0,
        tv::compact_json(tv::dict_ref(run, "checkpoints")).size() / 1024.0);
    for (const Value& c : player.skipped())
      std::printf("  locked on the bar, not sent: %s\n", tv::compact_json(c).c_str());
    if (!alive) break;
    day = std::max(day, day_of(s));
  }
}

// The played commands as the benchmarks replay them: each as sent (ids filled
// in), with the day and shichen it was sent at and what it gave, so a replay
// that no longer plays the same is caught at the first command that differs.
void record(int64_t last_day) {
  auto hub = tv::bench::new_played_hub();
  tv::bench::BenchPlayer player(*hub);
  while (day_of(hub->state()) < last_day) {
    const Value& s = hub->state();
    const int64_t day = day_of(s);
    const int64_t shichen = tv::get_int(tv::dict_ref(s, "calendar_clock"), "shichen", 0);
    const int64_t sent = player.commands_sent();
    if (!player.step() || player.commands_sent() == sent) break;
    const Value line = Value{{"day", day},
                             {"shichen", shichen},
                             {"command", player.sent().back()},
                             {"success", tv::get_bool(player.last_result(), "success")},
                             {"day_after", day_of(hub->state())}};
    std::printf("%s\n", tv::compact_json(line).c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  tv::bench::init_roots();
  if (argc > 1 && std::strcmp(argv[1], "--days") == 0) {
    summary(argc > 2 ? std::atoi(argv[2]) : 41);
    return 0;
  }
  if (argc > 1 && std::strcmp(argv[1], "--record") == 0) {
    record(argc > 2 ? std::atoi(argv[2]) : 31);
    return 0;
  }
  const int64_t last_day = argc > 1 ? std::atoi(argv[1]) : 41;
  auto hub = tv::bench::new_played_hub();
  line("new_game", tv::canonical_json(hub->state()));
  tv::bench::BenchPlayer player(*hub);
  play(*hub, player, last_day);
  line("save", tv::canonical_json(tv::GameSaveCodec::to_save(*hub, Value::array({"m1"}))));
  // The run's own commands: back to the last checkpoint, then a restart.
  auto run = [&hub](const Value& command) {
    line("command", tv::canonical_json(command));
    line("preview", tv::canonical_json(hub->preview(command)));
    line("result", tv::canonical_json(hub->dispatch(command)));
    line("state", tv::canonical_json(hub->state()));
    snapshots(*hub, true);
  };
  run(Value{{"type", "run.rewind_checkpoint"}});
  tv::bench::BenchPlayer after_rewind(*hub);
  play(*hub, after_rewind, day_of(hub->state()) + 3);
  run(Value{{"type", "run.restart_with_memory"}});
  tv::bench::BenchPlayer after_restart(*hub);
  play(*hub, after_restart, day_of(hub->state()) + 3);
  line("save", tv::canonical_json(tv::GameSaveCodec::to_save(*hub)));
  return 0;
}
