// The scripted game's observable output, printed as text: after every command
// the canonical text of its result and of the state, after every day the full,
// home and light-screen snapshots, and at the end the save record. A speed
// change must leave this output byte for byte as it was: build the tool from
// the tree before and after the change and compare the two files.
//
// Usage: tolvash-bench-trace [days (default 35)] > trace.txt

#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchGame.h"
#include "engine/core/Value.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/GameSaveCodec.h"

namespace {

void line(const char* label, const std::string& text) { std::printf("%s %s\n", label, text.c_str()); }

}  // namespace

int main(int argc, char** argv) {
  const int days = argc > 1 ? std::atoi(argv[1]) : 35;
  tv::bench::init_roots();
  auto hub = tv::GameDataCenter::new_chapter1();
  line("new_game", tv::canonical_json(hub->state()));
  auto run = [&hub](const tv::Value& command) {
    line("preview", tv::canonical_json(hub->preview(command)));
    line("result", tv::canonical_json(hub->dispatch(command)));
    line("state", tv::canonical_json(hub->state()));
  };
  auto play = [&](int count) {
    for (int day = 0; day < count; ++day) {
      for (const tv::Value& command : tv::bench::day_commands()) run(command);
      line("snapshot", tv::canonical_json(*hub->snapshot()));
      line("home", tv::canonical_json(*hub->snapshot_home()));
      for (const char* screen : {"farm", "storage", "hunting"})
        line(screen, tv::canonical_json(*hub->snapshot_for_screen(screen)));
    }
  };
  play(days);
  line("save", tv::canonical_json(tv::GameSaveCodec::to_save(*hub, tv::Value::array({"m1"}))));
  // The run's own commands: back to the last checkpoint, then a restart.
  run(tv::Value{{"type", "run.rewind_checkpoint"}});
  play(3);
  run(tv::Value{{"type", "run.restart_with_memory"}});
  play(2);
  line("save", tv::canonical_json(tv::GameSaveCodec::to_save(*hub)));
  return 0;
}
