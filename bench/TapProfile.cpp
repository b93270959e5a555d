// One tap of the played game under callgrind: the player's command from a
// played moment, then the read model a screen asks for after it, each counted
// on its own (collection is switched on only around them).
//
// Usage: valgrind --tool=callgrind --collect-atstart=no --instr-atstart=no
//          tolvash-bench-profile [day1|day10|day31] [command|rest|full|home|cold|tap]
// "command" and "rest" count the dispatch alone (the player's command, the
// day-settling rest from the first moment the home bar offers it, its home
// record read before it and held through it, uncounted, as the hub screen
// holds it); "full" and
// "home" count the read model after the player's command (the screen held its
// record before it, as after a tap); "cold" the full read model of the moment
// with nothing kept, as after a load; "tap" the player's command and the home
// read model after it together, from a moment whose home record the screen
// holds (as it shows it before the tap).
//
// The recorded play (bench/played_taps.jsonl), each subject counted on its own
// and dumped under its name (one callgrind file each; scripts/bench.sh reads
// their totals):
//   valgrind --tool=callgrind --collect-atstart=no tolvash-bench-profile play [taps|rests|homes|load|all]
// "taps": every tap from its own moment, the command and the home record after
// it (the hub screen showed its record first, not held); "rests": every rest
// alone (the home record read first and held); "load": the day-31 save read
// through the repository, loaded into a new hub as the session loads it (the
// record handed over) and
// the home record after it, then the full record after another such load
// ("cold"), and the prints of their floors. Each is run twice, the second
// counted. `play tap N` and `play rest N` count one command of the play (N
// its place in the play), for a look at its functions. "homes" (and `home N`)
// counts the home record after each tap alone, the tap itself uncounted.

#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "BenchGame.h"
#include "engine/core/Files.h"
#include "engine/core/Value.h"
#include "services/save/SaveRepository.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/GameSaveCodec.h"
#include "ui/gameplay/milestone/IMilestoneDetector.h"

namespace {

using namespace tv;

// Counts `f` on its second run (the first leaves the heap as a running game
// has it), set up each time by `before`, and dumps the count under `name`.
template <typename Before, typename F>
void count(const std::string& name, Before&& before, F&& f) {
  for (int pass = 0; pass < 2; ++pass) {
    before();
    if (pass == 1) CALLGRIND_TOGGLE_COLLECT;
    f();
    if (pass == 1) {
      CALLGRIND_TOGGLE_COLLECT;
      CALLGRIND_DUMP_STATS_AT(name.c_str());
      std::printf("%s\n", name.c_str());
    }
  }
}

std::string tap_name(size_t index, const bench::RecordedTap& tap) {
  std::string name = std::to_string(index) + " " + get_string(tap.command, "type");
  for (const char* key : {"action_id", "source_id", "item_id", "building_id"})
    if (!get_string(tap.command, key).empty()) name += " " + get_string(tap.command, key);
  return name + " day " + std::to_string(tap.day) + "-" + std::to_string(tap.day_after);
}

// As the session loads: the record it read handed over.
void load_into(GameDataCenter& hub, Value&& save) {
  Value milestones = Value::array();
  GameSaveCodec::load_save(hub, std::move(save), &milestones);
  if (hub.modules().milestone_detector && !milestones.empty())
    hub.modules().milestone_detector->load_achieved(milestones);
}

int profile_play(const std::string& what, long only) {
  GameDataCenter& hub = bench::played_hub();
  const bool taps = what == "taps" || what == "all" || what == "tap";
  const bool rests = what == "rests" || what == "all" || what == "rest";
  const bool homes = what == "homes" || what == "home";
  bench::PlayReplay replay(hub);
  while (!replay.done()) {
    const bench::PlayedState& m = replay.moment();
    const bool rest = get_string(m.next_command, "action_id") == "rest_conserve";
    const bool chosen = only < 0 || static_cast<long>(replay.index()) == only;
    if (taps && chosen) {
      count(
          "tap " + tap_name(replay.index(), replay.tap()),
          [&] {
            bench::restore(hub, m);
            hub.snapshot_home();
          },
          [&] {
            hub.dispatch(m.next_command);
            hub.snapshot_home();
          });
    }
    if (homes && chosen) {
      count(
          "home " + tap_name(replay.index(), replay.tap()),
          [&] {
            bench::restore(hub, m);
            hub.snapshot_home();
            hub.dispatch(m.next_command);
          },
          [&] { hub.snapshot_home(); });
    }
    std::shared_ptr<const Value> held;
    if (rests && rest && chosen) {
      count(
          "rest " + tap_name(replay.index(), replay.tap()),
          [&] {
            held.reset();
            bench::restore(hub, m);
            held = hub.snapshot_home();
          },
          [&] { hub.dispatch(m.next_command); });
    }
    held.reset();
    if (!replay.advance()) break;
  }
  if (!replay.error().empty()) {
    std::fprintf(stderr, "%s\n", replay.error().c_str());
    return 1;
  }
  if (what != "load" && what != "all") return 0;
  bench::restore(hub, replay.moment());
  const std::string path = "user://bench/profile/chapter1_save.json";
  files::make_dirs(files::globalize("user://bench/profile"));
  SaveRepository::write_save_file(path, GameSaveCodec::to_save(hub, replay.moment().milestones));
  const Value save = get_dict(SaveRepository::read_save_file(path), "save");
  std::unique_ptr<GameDataCenter> fresh;
  Value record;  // the session's own copy of what it read
  auto new_hub = [&] {
    fresh.reset();
    fresh = GameDataCenter::new_chapter1(GameDataCenter::chapter1_options_from_save(save));
    record = save;
  };
  count(
      "load read_save", [] {}, [&] { SaveRepository::read_save_file(path); });
  count("load load_home", new_hub, [&] {
    load_into(*fresh, std::move(record));
    fresh->snapshot_home();
  });
  count(
      "load cold",
      [&] {
        new_hub();
        load_into(*fresh, std::move(record));
      },
      [&] { fresh->snapshot(); });
  // The floors of the two: the print of the record, and of the loaded state
  // less the checkpoints' games and the migration log (what the full record reads).
  Value read = fresh->state();
  if (Value* run = find(read, "run_state"); run != nullptr && run->is_object())
    if (Value* saved = find(*run, "checkpoints"); saved != nullptr && saved->is_object())
      for (Value& checkpoint : *saved) checkpoint.erase("state");
  read.erase("migration_log");
  count(
      "floor load_home", [] {}, [&] { compact_json(save); });
  count(
      "floor cold", [] {}, [&] { compact_json(read); });
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tv;
  const std::string at = argc > 1 ? argv[1] : "day31";
  if (at == "play") {
    bench::init_roots();
    return profile_play(argc > 2 ? argv[2] : "all", argc > 3 ? std::atol(argv[3]) : -1);
  }
  const std::string what = argc > 2 ? argv[2] : "command";
  bench::init_roots();
  const bench::PlayedState* moment = nullptr;
  for (const auto& m : bench::played_states()) {
    if (m.name == at) moment = &m;
  }
  if (moment == nullptr) {
    std::fprintf(stderr, "no played moment '%s' (day1, day10, day31)\n", at.c_str());
    return 2;
  }
  GameDataCenter& hub = bench::played_hub();
  const bool home = what == "home";
  // "cold": the full read model of the moment as put back, nothing kept (as after a load).
  const bool cold = what == "cold";
  const bool read = what == "full" || home || cold;
  const bool tap = what == "tap";
  const bool rest = what == "rest";
  // The rest is counted from where the home bar offers it, as the hub screen
  // sends it: the home record read first (not counted), its bar offering it.
  if (rest) {
    for (size_t i = 0; i < bench::played_states().size(); ++i)
      if (&bench::played_states()[i] == moment) moment = &bench::rest_moments()[i].at;
  }
  const Value command = moment->next_command;
  // The same tap twice, counted the second time: the first leaves the heap
  // as a running game has it, so the count does not hang on what the
  // process happened to free before.
  std::string shown;
  for (int pass = 0; pass < 2; ++pass) {
    bench::restore(hub, *moment);
    if (read && !cold) {
      if (home) {
        hub.snapshot_home();
      } else {
        hub.snapshot();
      }
      hub.dispatch(command);
    }
    // A tap, and the rest, go out from the hub screen, which holds its home
    // record; through the rest it keeps it (the screen lets it go after).
    std::shared_ptr<const Value> held;
    if (tap) hub.snapshot_home();
    if (rest) held = hub.snapshot_home();
    if (pass == 1) {
      CALLGRIND_START_INSTRUMENTATION;
      CALLGRIND_TOGGLE_COLLECT;
    }
    if (read) {
      const auto record = home ? hub.snapshot_home() : hub.snapshot();
      shown = std::to_string(record->size()) + " keys";
    } else {
      const Value result = hub.dispatch(command);
      shown = get_string(command, "type") + " success=" + (get_bool(result, "success") ? "1" : "0");
      if (tap) shown += ", home " + std::to_string(hub.snapshot_home()->size()) + " keys";
    }
    if (pass == 1) {
      CALLGRIND_TOGGLE_COLLECT;
      CALLGRIND_STOP_INSTRUMENTATION;
    }
    held.reset();
  }
  std::printf("%s %s: %s\n", at.c_str(), what.c_str(), shown.c_str());
  return 0;
}
