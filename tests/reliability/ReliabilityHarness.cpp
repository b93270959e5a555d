/*
 * Helpers that let the reliability tests drive a game hub and judge its state from outside. A test
 * collects the command types or draws a playable command, dispatches it, then hands the resulting
 * state and the tick count from before to the invariant check. That check returns text instead of
 * asserting, so the caller can say which command broke the rule. Separately, a scratch directory
 * object redirects the process-wide user root for as long as it lives.
 */
#include "ReliabilityHarness.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>

#include "engine/core/Files.h"
#include "ui/gameplay/calendar/ICalendarSystem.h"
#include "ui/gameplay/calendar/IPeriodSettlementSystem.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/longform/IChapter1LongformSystem.h"
#include "ui/gameplay/roster/IRosterSystem.h"
#include "ui/gameplay/run/IRunLifecycleSystem.h"
#include "ui/gameplay/squad/ISquadSystem.h"
#include "ui/gameplay/storage/IStorageSystem.h"
#include "ui/gameplay/survival/IFamineSurvivalSystem.h"
#include "ui/gameplay/weather/IWeatherSystem.h"
#include "ui/gameplay/xinhuo/IXinhuoSystem.h"

namespace tv::reliability {

// Falls back to def when the variable is unset, empty, zero, negative or not wholly a decimal
// number: "12" gives 12, while "12x" leaves end on the x and gives def.
int64_t env_count(const char* name, int64_t def) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return def;
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  return (end != nullptr && *end == '\0' && value > 0) ? static_cast<int64_t>(value) : def;
}

ScratchUserDir::ScratchUserDir(const std::string& tag) {
  // Memory-backed when the machine has it: the harness kills processes, it
  // does not cut power, so fsync cost buys nothing here.
  std::error_code error;
  std::filesystem::path root = "/dev/shm";
  // The error_code overload makes a missing /dev/shm a plain false instead of an exception, so the
  // fallback below is reached.
  if (!std::filesystem::is_directory(root, error) || ::access(root.c_str(), W_OK) != 0) {
    root = std::filesystem::temp_directory_path();
  }
  // The pid keeps test processes running side by side apart. Within one process the tag must
  // differ between live objects, because the next line wipes whatever already has this name.
  dir_ = root / ("tolvash_rel_" + tag + "_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_);
  // Read before the root is replaced, since the destructor puts this value back. Nested objects
  // must therefore end in reverse order.
  previous_root_ = files::user_root();
  files::set_user_root(dir_.string());
}

ScratchUserDir::~ScratchUserDir() {
  files::set_user_root(previous_root_);
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

std::vector<std::string> handled_types(const GameDataCenter& hub) {
  const GameModules& m = hub.modules();
  const GameModule* modules[] = {
      m.survival.get(), m.mainline.get(), m.story.get(),      m.evidence.get(), m.quest.get(),
      m.farm.get(),     m.weather.get(),  m.reputation.get(), m.market.get(),   m.resource_economy.get(),
      m.trade.get(),    m.tea.get(),      m.manor.get(),      m.tech.get(),     m.explore.get(),
      m.storage.get(),  m.cooking.get(),  m.hunting.get(),    m.workshop.get(), m.xinhuo.get(),
      m.roster.get(),   m.squad.get(),    m.pawn.get(),       m.longform.get(), m.run_lifecycle.get(),
      m.venture.get(),  m.calendar.get(), m.period.get(),
  };
  std::vector<std::string> types;
  for (const GameModule* module : modules) {
    // A module the hub doesn't hold is skipped. A type listed by two modules appears twice in the
    // result.
    if (module == nullptr) continue;
    for (const std::string& type : module->handled()) types.push_back(type);
  }
  return types;
}

// Folds day and shichen into one number that can be compared: day 1 shichen 11 is 23 and day 2
// shichen 0 is 24. With neither field present the result is 12, not 0.
int64_t clock_ticks(const Value& state) {
  const Value& clock = dict_ref(state, "calendar_clock");
  return get_int(clock, "absolute_day", 1) * 12 + get_int(clock, "shichen", 0);
}

// Puts the run above the clock, so a new run counts as progress though its day starts over: run 2
// on day 1 gives 2,000,000,012, above run 1 on day 300 with 1,000,003,600.
int64_t play_progress(const Value& state) {
  constexpr int64_t TICKS_PER_RUN = 1'000'000'000;  // far beyond any run's clock
  return get_int(dict_ref(state, "run_state"), "run_id", 1) * TICKS_PER_RUN + clock_ticks(state);
}

namespace {

bool whole_non_negative(const Value& v) {
  if (v.is_number_integer()) return v.get<int64_t>() >= 0;
  if (v.is_number_unsigned()) return true;
  if (v.is_number_float()) {
    const double d = v.get<double>();
    // 3.0 passes and 2.5 fails. The isfinite test is needed because infinity equals its own floor.
    return std::isfinite(d) && d >= 0 && std::floor(d) == d;
  }
  return false;
}

}  // namespace

// Success is part of the test because a refused rewind has no right to move the clock, so the
// caller must still compare ticks after it.
bool travels_back_in_time(const Value& command, const Value& result) {
  const std::string type = get_string(command, "type");
  const bool time_travel = type == "run.rewind_checkpoint" || type == "run.rewarded_rewind_checkpoint" ||
                           type == "run.restart_with_memory";
  return time_travel && get_bool(result, "success");
}

// Returns the first broken rule found, or an empty string when all hold. Callers pass 0 as
// previous_ticks after a permitted rewind, which lets the clock land on an earlier day. Equal
// ticks pass, as a command need not take time.
std::string broken_invariant(const Value& state, int64_t previous_ticks) {
  if (!state.is_object()) return "state is not a dictionary";
  const int64_t ticks = clock_ticks(state);
  if (ticks < previous_ticks) {
    return "clock moved backwards: " + std::to_string(previous_ticks) + " -> " + std::to_string(ticks);
  }
  const Value* inventory = find(state, "inventory");
  if (inventory != nullptr) {
    if (!inventory->is_object()) return "inventory is not a dictionary";
    for (const auto& [item, count] : inventory->items()) {
      if (!whole_non_negative(count)) return "inventory count of " + item + " is " + count.dump();
    }
  }
  if (array_ref(state, "action_log").size() > 50) return "action_log above 50 entries";
  // Each record is a few KB at most, whatever a command carried.
  if (canonical_json(array_ref(state, "action_log")).size() > 50 * 8 * 1024) return "action_log above 400 KB";
  if (array_ref(state, "recent_milestone_gossip").size() > 10)
    return "recent_milestone_gossip above 10 entries";
  return "";
}

Value random_valid_command(const GameDataCenter& hub, SeededRng& rng) {
  // A run that has ended goes on only through a restart.
  if (hub.run_status() == "ending") return Value{{"type", "run.restart_with_memory"}};
  std::vector<std::string> available;
  for (const Value& action : hub.get_available_actions()) {
    if (!action.is_object()) continue;
    const std::string id = get_string(action, "id");
    const std::string state = get_string(action, "state");
    // A recommended action is an available one the bar points at.
    if (!id.empty() && (state == "available" || state == "recommended")) available.push_back(id);
  }
  // Mostly days of household work; now and then a whole period at once.
  if (available.empty() || rng.randi_range(0, 39) == 0) return Value{{"type", "calendar.advance_period"}};
  // The list can't be empty here, as that case returned above, so the upper bound is at least 0.
  const auto pick = static_cast<size_t>(rng.randi_range(0, static_cast<int64_t>(available.size()) - 1));
  return Value{{"type", "survival.execute_action"}, {"action_id", available[pick]}};
}

}  // namespace tv::reliability
