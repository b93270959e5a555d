#pragma once
// Real headless games for the view model tests: each scene is a game built by
// new_chapter1 on the packaged content and driven by dispatched commands, with
// its home snapshot and its full snapshot taken once per test binary.

#include <string>
#include <vector>

#include "engine/core/Value.h"

namespace tv::games {

struct Scene {
  std::string name;
  Value home;  // snapshot_home()
  Value full;  // snapshot()
};

/// Day 1 at dawn: the waking story waits to be read.
const Scene& new_game();
/// The waking story read: the survival actions of the first day.
const Scene& first_day();
/// One rest later, day 2: the household is starving and a run crisis is pending.
const Scene& crisis();
/// A save whose first hour is played, loaded: month mode with the final summary.
const Scene& month_mode();
/// Month mode with a ten-day emphasis chosen at the council.
const Scene& month_policy();
/// Month mode one rest later (day 11): the refugees wait at the gate.
const Scene& month_event();
/// Every scene above, in that order.
std::vector<const Scene*> all();

/// The player-facing texts of a view: every string that holds Chinese, and
/// every string under a key that names a shown text.
void collect_texts(const Value& view, std::vector<std::string>& out);
/// True when the text holds something shaped like an internal id ("wild_roots").
bool holds_id(const std::string& text);

}  // namespace tv::games
