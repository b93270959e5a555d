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

#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "BenchGame.h"
#include "engine/core/Value.h"
#include "ui/gameplay/core/GameDataCenter.h"

int main(int argc, char** argv) {
  using namespace tv;
  const std::string at = argc > 1 ? argv[1] : "day31";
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
