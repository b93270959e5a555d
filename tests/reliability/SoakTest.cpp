// A headless game of many in-game days of random valid play (fixed seed), saved
// to disk and reloaded every 10 days. The invariants hold after every command,
// and the reloaded game goes on exactly like a twin that never reloaded.
//
// TOLVASH_SOAK_DAYS sets the days (default 365).

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "ReliabilityHarness.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/Random.h"
#include "services/save/SaveRepository.h"
#include "services/session/GameSession.h"
#include "ui/gameplay/core/FoodEconomyResolver.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/GameSaveCodec.h"
#include "ui/gameplay/milestone/IMilestoneDetector.h"

namespace tv {
namespace {

constexpr const char* kSlotPath = "user://saves/unbound/slot_01/chapter1_save.json";

int64_t absolute_day(const GameDataCenter& hub) {
  return get_int(dict_ref(hub.state(), "calendar_clock"), "absolute_day", 1);
}

Value detector_ids(const GameDataCenter& hub) {
  const auto& detector = hub.modules().milestone_detector;
  return detector ? detector->get_achieved_ids() : Value::array();
}

// Through the disk: write, read back, a new hub for the save, load. The codec
// works on the state alone, so this carries the milestone detector's set the
// way the hub's own to_save and load_save do: the record takes the detector's
// ids and the new hub's detector gets them back.
std::unique_ptr<GameDataCenter> reload_from_disk(const GameDataCenter& hub) {
  const Value written =
      SaveRepository::write_save_file(kSlotPath, GameSaveCodec::to_save(hub, detector_ids(hub)));
  if (!get_bool(written, "ok")) return nullptr;
  const Value read = SaveRepository::read_save_file(kSlotPath);
  if (!get_bool(read, "ok")) return nullptr;
  auto fresh = GameDataCenter::new_chapter1(GameDataCenter::chapter1_options_from_save(read["save"]));
  const Value loaded = GameSaveCodec::load_save(*fresh, read["save"]);
  if (!get_bool(loaded, "success")) return nullptr;
  if (fresh->modules().milestone_detector) {
    fresh->modules().milestone_detector->load_achieved(GameSaveCodec::milestones_of(read["save"]));
  }
  return fresh;
}

// Loading drops inventory entries of 0 (the defaults pass normalises the
// inventory); an empty entry and a missing one mean the same.
Value without_empty_stock(const Value& state) {
  Value copy = state;
  if (Value* inventory = find(copy, "inventory"); inventory != nullptr && inventory->is_object()) {
    Value kept = Value::object();
    for (const auto& [item, count] : inventory->items()) {
      if (!(count.is_number() && count.get<double>() <= 0)) kept[item] = count;
    }
    *inventory = std::move(kept);
  }
  return copy;
}

// Loading tops the roll buffer up at once where play would top it up at the
// next command: the same rolls in the same order, only drawn earlier.
bool same_roll_sequence(const Value& a, const Value& b) {
  const Value& rolls_a = array_ref(a, "remaining_rolls");
  const Value& rolls_b = array_ref(b, "remaining_rolls");
  const auto consumed = [](const Value& r, const Value& rolls) {
    return get_int(r, "generated_cursor") - static_cast<int64_t>(rolls.size());
  };
  if (get_int(a, "seed") != get_int(b, "seed") || consumed(a, rolls_a) != consumed(b, rolls_b)) return false;
  for (size_t i = 0; i < std::min(rolls_a.size(), rolls_b.size()); ++i) {
    if (canonical_json(rolls_a[i]) != canonical_json(rolls_b[i])) return false;
  }
  return true;
}

// The path of the first value that differs, with both sides.
std::string first_value_difference(const Value& a, const Value& b, const std::string& path) {
  if (a.is_object() && b.is_object()) {
    for (const auto& [key, value] : a.items()) {
      if (!b.contains(key)) return path + key + " missing after reload";
      if (key == "random_state" && same_roll_sequence(value, b[key])) continue;
      const std::string d = first_value_difference(value, b[key], path + key + ".");
      if (!d.empty()) return d;
    }
    for (const auto& [key, value] : b.items()) {
      if (!a.contains(key)) return path + key + " only after reload";
    }
    return "";
  }
  if (canonical_json(a) == canonical_json(b)) return "";
  if (a.is_array() && b.is_array()) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && canonical_json(a[i]) == canonical_json(b[i])) ++i;
    return path + " from [" + std::to_string(i) + "] of " + std::to_string(a.size()) + " vs " +
           std::to_string(b.size()) + ": " + (i < a.size() ? canonical_json(a[i]).substr(0, 300) : "-") +
           " vs " + (i < b.size() ? canonical_json(b[i]).substr(0, 300) : "-");
  }
  return path + ": " + canonical_json(a).substr(0, 300) + " vs " + canonical_json(b).substr(0, 300);
}

// The market redraws its stall lazily: a month's jump leaves the stall of the
// day before it in the state until the next read, and loading redraws at once.
// Compare the section (also in the stored checkpoints) as every read sees it.
void market_as_read(const GameModule& market, Value& state) {
  if (Value* section = find(state, "market"); section != nullptr && section->is_object()) {
    *section = market.ensure_state_defaults(*section, state);
  }
  Value* run = find(state, "run_state");
  Value* checkpoints = run != nullptr && run->is_object() ? find(*run, "checkpoints") : nullptr;
  if (checkpoints == nullptr || !checkpoints->is_object()) return;
  for (auto& [id, checkpoint] : checkpoints->items()) {
    if (Value* saved = find(checkpoint, "state"); saved != nullptr && saved->is_object())
      market_as_read(market, *saved);
  }
}

Value as_read(const GameDataCenter& hub) {
  Value state = without_empty_stock(hub.state());
  if (const GameModule* market = hub.modules().market.get()) market_as_read(*market, state);
  return state;
}

std::string first_difference(const GameDataCenter& a, const GameDataCenter& b) {
  return first_value_difference(as_read(a), as_read(b), "");
}

void soak(int64_t days) {
  reliability::ScratchUserDir scratch("soak");
  project_settings::set_headless(true);

  // Both twins start from the same loaded save: a first load fills sections
  // that a new game leaves empty (a market seed, say), so the twins are
  auto start_run = [](int64_t seed) {
    return reload_from_disk(*GameDataCenter::new_chapter1(Value{{"weather_seed", seed}}));
  };
  std::unique_ptr<GameDataCenter> unbroken = start_run(2026);
  ASSERT_NE(unbroken, nullptr);
  std::unique_ptr<GameDataCenter> reloaded = reload_from_disk(*unbroken);
  ASSERT_NE(reloaded, nullptr);
  ASSERT_EQ(first_difference(*unbroken, *reloaded), "") << "right after the first reload";

  SeededRng rng(365);
  int64_t run_start = absolute_day(*unbroken);
  int64_t days_before_run = 0;  // days played in runs that ended
  int64_t next_reload = run_start + 10;
  int64_t ticks = reliability::clock_ticks(unbroken->state());
  int64_t commands = 0, reloads = 0, new_runs = 0, idle = 0;
  const int64_t command_cap = days * 60;
  auto played = [&] { return days_before_run + absolute_day(*unbroken) - run_start; };
  while (played() < days && commands < command_cap) {
    // A household that did not make it: restarting with memory does not reset
    // the run yet, so both twins begin a new game and the days add up.
    if (unbroken->run_status() == "ending") {
      days_before_run = played();
      unbroken = start_run(2026 + ++new_runs);
      ASSERT_NE(unbroken, nullptr);
      reloaded = reload_from_disk(*unbroken);
      ASSERT_NE(reloaded, nullptr);
      run_start = absolute_day(*unbroken);
      next_reload = run_start + 10;
      ticks = reliability::clock_ticks(unbroken->state());
      continue;
    }
    const Value command = reliability::random_valid_command(*unbroken, rng);
    Value a, b;
    ASSERT_NO_THROW(a = unbroken->dispatch(command)) << command;
    ASSERT_NO_THROW(b = reloaded->dispatch(command)) << command;
    ++commands;
    if (reliability::clock_ticks(unbroken->state()) == ticks && ++idle > 60) {
      FAIL() << "play stalled on day " << absolute_day(*unbroken) << ": " << command << " -> "
             << canonical_json(a).substr(0, 1500);
    }
    ASSERT_EQ(canonical_json(a), canonical_json(b))
        << "results part after " << command << " on day " << absolute_day(*unbroken);
    const std::string broken = reliability::broken_invariant(unbroken->state(), ticks);
    ASSERT_EQ(broken, "") << "after " << command;
    if (reliability::clock_ticks(unbroken->state()) != ticks) idle = 0;
    ticks = reliability::clock_ticks(unbroken->state());
    const std::string parted = first_difference(*unbroken, *reloaded);
    ASSERT_EQ(parted, "") << "after " << command << " on day " << absolute_day(*unbroken) << ", " << reloads
                          << " reloads";

    if (absolute_day(*reloaded) >= next_reload) {
      reloaded = reload_from_disk(*reloaded);
      ASSERT_NE(reloaded, nullptr) << "reload on day " << absolute_day(*unbroken);
      ++reloads;
      next_reload = absolute_day(*reloaded) + 10;
      ASSERT_EQ(first_difference(*unbroken, *reloaded), "")
          << "right after the reload on day " << absolute_day(*unbroken);
    }
  }
  EXPECT_GE(played(), days) << "play stalled after " << commands << " commands";
  EXPECT_GT(reloads, 0);
  ::testing::Test::RecordProperty("soak_days", std::to_string(played()));
  ::testing::Test::RecordProperty("commands", std::to_string(commands));
  ::testing::Test::RecordProperty("reloads", std::to_string(reloads));
  ::testing::Test::RecordProperty("new_runs", std::to_string(new_runs));
}

TEST(SoakTest, AYearOfPlayWithReloadsEveryTenDaysStaysIdenticalToAnUnbrokenGame) {
  soak(reliability::env_count("TOLVASH_SOAK_DAYS", 365));
}

// The soak's day-39 case: loading recomputed food_days without the item
// catalog, so food in store counted for nothing (0 against 0.3 unbroken).
TEST(SoakTest, LoadingCountsTheFoodInStoreLikePlayDoes) {
  reliability::ScratchUserDir scratch("soak_food_days");
  auto hub = GameDataCenter::new_chapter1();
  Value save = GameSaveCodec::to_save(*hub);
  Value& state = save["state"];
  state["inventory"] = Value{{"reed_root", 3}};
  state["grain_sheng"] = 0;
  ensure_dict(state, "economy")["food_remainder"] = 0;
  ensure_dict(state, "economy")["food_days"] = 0;
  auto fresh = GameDataCenter::new_chapter1();
  ASSERT_TRUE(get_bool(GameSaveCodec::load_save(*fresh, save), "success"));
  const Value& economy = dict_ref(fresh->state(), "economy");
  const double need = get_float(economy, "daily_food_need");
  ASSERT_GT(need, 0.0);
  const double expected =
      FoodEconomyResolver::total_food_value(Value{{"reed_root", 3}}, fresh->food_items()) / need;
  ASSERT_GT(expected, 0.0) << "reed root is food";
  EXPECT_NEAR(get_float(economy, "food_days"), expected, 0.05);
}

// Fails today. The save record's "achieved_milestones" must be the hub's
// milestone detector's set, and loading must hand it back to the detector:
// GameSaveCodec::to_save takes whatever list its caller keeps (GameSession
// keeps the list of its last load and never adds to it) and load_save never
// calls the detector. So after a reload every milestone reached so far fires
// again on the next command and its "on_reach" effects (village_attitude +2 on
// day 7, +3 on day 30) are applied a second time.
TEST(SoakTest, ReachedMilestonesSurviveASessionSaveAndReload) {
  reliability::ScratchUserDir scratch("soak_milestones");
  project_settings::set_headless(true);
  int64_t attitude_before = 0;
  {
    GameSession session;
    GameDataCenter* hub = session.ensure_started();
    SeededRng rng(365);
    while (absolute_day(*hub) < 9) hub->dispatch(reliability::random_valid_command(*hub, rng));
    ASSERT_FALSE(detector_ids(*hub).empty()) << "day 7 reached a milestone";
    ASSERT_TRUE(session.persist_current());
    attitude_before = get_int(hub->state(), "village_attitude");
  }
  GameSession reopened;
  GameDataCenter* hub = reopened.ensure_started();
  const Value result =
      hub->dispatch(Value{{"type", "survival.execute_action"}, {"action_id", "rest_conserve"}});
  EXPECT_FALSE(result.contains("triggered_milestones")) << result["triggered_milestones"];
  EXPECT_LE(get_int(hub->state(), "village_attitude"), attitude_before);
}

// Every roll misses: a failed gathering still spends the day's energy and time
// and brings two roots. Saved at once, it reloads as the unbroken game stands,
// quests included, and both go on alike.
TEST(SoakTest, AFailedRollIsSavedAndReloadsLikeTheUnbrokenGame) {
  reliability::ScratchUserDir scratch("soak_failed_roll");
  project_settings::set_headless(true);
  Value misses = Value::array();
  for (int i = 0; i < 64; ++i) misses.push_back(0.99);
  GameSession session;
  GameDataCenter* unbroken = session.reset_chapter1(Value{{"roll_sequence", misses}});
  const Value gather = Value{{"type", "survival.execute_action"}, {"action_id", "daily_food_plan"}};
  const Value failed = unbroken->dispatch(gather);
  ASSERT_EQ(get_string(failed, "execution_status"), "error") << failed;
  ASSERT_GT(get_int(dict_ref(unbroken->state(), "inventory"), "wild_roots"), 0) << "the failed roll's roots";
  EXPECT_FALSE(session.is_dirty()) << "saved at once, not after the debounce";
  // The window closes the way the game closes it.
  if (session.is_dirty()) session.persist_current();

  GameSession reopened;
  GameDataCenter* reloaded = reopened.ensure_started();
  ASSERT_NE(reloaded, nullptr);
  const auto roots_in_hand = [](const GameDataCenter& hub) {
    return get_bool(dict_ref(dict_ref(dict_ref(hub.state(), "quest_state"), "objective_states"), "find_roots")
                        .value("roots_in_hand", Value::object()),
                    "completed");
  };
  EXPECT_EQ(roots_in_hand(*reloaded), roots_in_hand(*unbroken));
  ASSERT_EQ(first_difference(*unbroken, *reloaded), "") << "right after the reload";
  for (const char* action : {"daily_water_plan", "daily_food_plan", "rest_conserve"}) {
    const Value command = Value{{"type", "survival.execute_action"}, {"action_id", action}};
    const Value a = unbroken->dispatch(command);
    const Value b = reloaded->dispatch(command);
    EXPECT_EQ(canonical_json(a), canonical_json(b)) << action;
    ASSERT_EQ(first_difference(*unbroken, *reloaded), "") << "after " << action;
  }
}

// Found by attack: the roll state was written into the state before the
// command's effects, and a restart with memory replaces the state, so a save
// right after it had no roll state and a reload drew rolls of its own: 44 of
// the next 150 outcomes differed. A rewind put the checkpoint's old rolls in
// the save the same way. After either, the save reloads into the rolls the
// unbroken game goes on with.
TEST(SoakTest, ASaveRightAfterTheStateIsReplacedReloadsIntoTheSameRolls) {
  struct Row {
    const char* name;
    std::function<Value(const GameDataCenter&)> command;  // null: not reached in this play
  } rows[] = {
      {"a restart with memory",
       [](const GameDataCenter&) {
         return Value{{"type", "run.restart_with_memory"}};
       }},
      {"a rewind to a checkpoint",
       [](const GameDataCenter& hub) {
         const Value& checkpoints = dict_ref(dict_ref(hub.state(), "run_state"), "checkpoints");
         if (checkpoints.empty()) return Value();
         return Value{{"type", "run.rewind_checkpoint"}, {"checkpoint_id", checkpoints.begin().key()}};
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    reliability::ScratchUserDir scratch("soak_replaced_state");
    project_settings::set_headless(true);
    GameSession session;
    GameDataCenter* unbroken = session.reset_chapter1(Value{{"weather_seed", 4242}});
    SeededRng rng(150);
    // Into the play, so rolls have been taken and a checkpoint or two stored.
    while (absolute_day(*unbroken) < 8) unbroken->dispatch(reliability::random_valid_command(*unbroken, rng));
    const Value command = row.command(*unbroken);
    ASSERT_TRUE(command.is_object()) << "no checkpoint by day 8";
    const Value replaced = unbroken->dispatch(command);
    ASSERT_TRUE(get_bool(replaced, "success")) << replaced;
    ASSERT_FALSE(session.is_dirty()) << "saved at once";

    GameSession reopened;
    GameDataCenter* reloaded = reopened.ensure_started();
    ASSERT_TRUE(get_bool(reopened.last_load_result(), "success")) << reopened.last_load_result();
    int64_t differed = 0;
    std::string first;
    for (int i = 0; i < 150; ++i) {
      const Value next = reliability::random_valid_command(*unbroken, rng);
      const Value a = unbroken->dispatch(next), b = reloaded->dispatch(next);
      if (canonical_json(a) != canonical_json(b) && differed++ == 0)
        first = canonical_json(next) + ": " + canonical_json(a).substr(0, 400) + " vs " +
                canonical_json(b).substr(0, 400);
    }
    EXPECT_EQ(differed, 0) << "of 150 outcomes; the first: " << first;
  }
}

}  // namespace
}  // namespace tv
