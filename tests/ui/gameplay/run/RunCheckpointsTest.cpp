// Fate nodes: when they are taken, how they are pruned, and what a restore
// keeps and drops.

#include "ui/gameplay/run/RunCheckpoints.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/gameplay/run/RunLifecycleSystem.h"

namespace tv {
namespace {

// Exercises the static checkpoint functions on hand-built states. A moment worth keeping yields a
// save effect, applying the effect stores a whole game under run_state.checkpoints and prunes to
// five, and a restore builds a new state from a stored game plus what the run must remember. The
// same checkpoints object is both the input and the result of each save, so the order of the saves
// matters throughout. J does not check its parse, so the literals must be valid JSON.
Value J(const char* text) { return *parse_json(text); }

// The smallest state a checkpoint can work on: a calendar clock for the day and a complete
// run_state from the production initialiser.
Value on_day(int64_t day) {
  Value s = Value::object();
  s["calendar_clock"] = Value{{"absolute_day", day}, {"shichen", 3}};
  s["run_state"] = RunLifecycleSystem::initial_run_state();
  return s;
}

// The record's day and the day inside its stored game agree, as they do for a node taken in play.
Value save_effect(const std::string& id, int64_t day) {
  return Value{
      {"id", id}, {"label", "第" + std::to_string(day) + "日"}, {"day", day}, {"state", on_day(day)}};
}

// Returns ids in the order the object holds them, which is what lets the tests compare the order
// of the nodes and not just their presence.
std::vector<std::string> ids(const Value& checkpoints) {
  std::vector<std::string> out;
  for (const auto& [id, record] : checkpoints.items()) out.push_back(id);
  return out;
}

TEST(RunCheckpointsTest, SavingStoresAStateWithoutNestedCheckpointsAndIgnoresEmptyOnes) {
  Value s = on_day(3);
  Value payload = on_day(3);
  // The game being stored already carries a checkpoint of its own. Kept as it is, each save would
  // nest the earlier ones and the save would grow with every node.
  payload["run_state"]["checkpoints"] = J(R"({"old":{"state":{"x":1}}})");
  ASSERT_TRUE(RunCheckpoints::apply_checkpoint_save(
      s, Value{{"id", "first_meal"}, {"label", "第一餐热糊"}, {"state", payload}}));
  const Value& record = s["run_state"]["checkpoints"]["first_meal"];
  EXPECT_EQ(record["label"], "第一餐热糊");
  EXPECT_EQ(record["reason"], "命运节点");
  EXPECT_EQ(record["day"], 3);  // today when the effect names no day
  EXPECT_TRUE(record["state"]["run_state"]["checkpoints"].empty());
  EXPECT_EQ(s["run_state"]["last_checkpoint_id"], "first_meal");

  // Neither an effect without an id nor one with an empty state may be stored: there would be
  // nothing to look up or nothing to wake into.
  EXPECT_FALSE(RunCheckpoints::apply_checkpoint_save(s, Value{{"id", ""}, {"state", payload}}));
  EXPECT_FALSE(RunCheckpoints::apply_checkpoint_save(s, Value{{"id", "x"}, {"state", Value::object()}}));
  EXPECT_EQ(s["run_state"]["checkpoints"].size(), 1u);
}

TEST(RunCheckpointsTest, PruningKeepsTheNewestTheMonthAndTheLastOne) {
  struct Row {
    const char* name;
    std::vector<std::pair<std::string, int64_t>> saves;  // in order; the last is the new one
    std::vector<std::string> kept;                       // newest first
  };
  // The cap is five, newest day first. In the "late" row, sorting alone would put day 2 sixth and
  // drop it, but it was just saved, so "e" gives way. In the crowded row both day 1 nodes are
  // protected, so "d", the last of the day 9 nodes, goes instead.
  const std::vector<Row> rows = {
      {"sixth drops the oldest",
       {{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}, {"e", 5}, {"f", 6}},
       {"f", "e", "d", "c", "b"}},
      {"the month node survives as the oldest",
       {{"first_month_settled", 1}, {"b", 2}, {"c", 3}, {"d", 4}, {"e", 5}, {"f", 6}},
       {"f", "e", "d", "c", "first_month_settled"}},
      {"the node just taken is never pruned, even when older than the rest",
       {{"a", 8}, {"b", 8}, {"c", 8}, {"d", 8}, {"e", 8}, {"late", 2}},
       {"a", "b", "c", "d", "late"}},
      {"both protected on a crowded day",
       {{"first_month_settled", 1}, {"a", 9}, {"b", 9}, {"c", 9}, {"d", 9}, {"new", 1}},
       {"a", "b", "c", "new", "first_month_settled"}},
      {"a repeated id keeps its place", {{"a", 1}, {"b", 2}, {"a", 3}}, {"a", "b"}},
  };
  for (const Row& row : rows) {
    Value s = on_day(10);
    for (const auto& [id, day] : row.saves)
      ASSERT_TRUE(RunCheckpoints::apply_checkpoint_save(s, save_effect(id, day)));
    const Value& checkpoints = s["run_state"]["checkpoints"];
    EXPECT_EQ(ids(checkpoints), row.kept) << row.name;
    // For the repeated id this proves the record was replaced: "a" must say day 3, not day 1.
    EXPECT_EQ(checkpoints[row.saves.back().first]["day"], row.saves.back().second) << row.name;
    EXPECT_EQ(s["run_state"]["last_checkpoint_id"], row.saves.back().first) << row.name;
    // last_checkpoint_id must never point at a pruned record, which is why the newest save is
    // exempt from pruning.
    EXPECT_TRUE(has(checkpoints, get_string(s["run_state"], "last_checkpoint_id"))) << row.name;
  }
}

// A checkpoint is a whole game: storing one never copies those already kept
// (each keeps the very record it was stored with), whether it is added beside
// them, takes an old one's place or pushes the oldest out.
TEST(RunCheckpointsTest, StoringOneNeverCopiesTheGamesAlreadyKept) {
  // Walks through all three cases: "f" and "g" push out "a" and "b", the second "c" replaces the
  // first, and "h" then pushes out "d".
  const std::vector<std::pair<std::string, int64_t>> saves = {
      {"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}, {"e", 5}, {"f", 6}, {"g", 7}, {"c", 8}, {"h", 9}};
  Value s = on_day(10);
  for (const auto& [id, day] : saves) {
    std::vector<std::pair<std::string, const Value::object_t*>> kept;
    for (const auto& [old_id, record] : s["run_state"]["checkpoints"].items()) {
      // The object behind a Value lives on the heap, so its address survives a move and changes
      // with a copy. Comparing addresses therefore detects a copy that comparing contents would
      // miss. The id being saved is left out because its record is meant to be replaced.
      if (old_id != id) kept.emplace_back(old_id, &record["state"].get_ref<const Value::object_t&>());
    }
    Value effect = save_effect(id, day);
    // Handing the effect over by move lets the new game itself be stored without a copy as well.
    ASSERT_TRUE(RunCheckpoints::take_checkpoint_save(s, std::move(effect)));
    const Value& checkpoints = s["run_state"]["checkpoints"];
    for (const auto& [old_id, game] : kept) {
      if (!has(checkpoints, old_id)) continue;  // pruned
      EXPECT_EQ(&checkpoints[old_id]["state"].get_ref<const Value::object_t&>(), game)
          << old_id << " was copied when " << id << " was stored";
    }
  }
  EXPECT_EQ(ids(s["run_state"]["checkpoints"]), (std::vector<std::string>{"h", "c", "g", "f", "e"}));
}

TEST(RunCheckpointsTest, RestoreCutsBackToTheTargetDayAndCarriesTheRunsMemory) {
  Value s = on_day(12);
  for (const auto& [id, day] : std::vector<std::pair<std::string, int64_t>>{
           {"first_meal", 2}, {"first_harvest", 5}, {"same_day_later", 5}, {"day_7_recap", 7}}) {
    ASSERT_TRUE(RunCheckpoints::apply_checkpoint_save(s, save_effect(id, day)));
  }
  // Written straight into the object because a normal save would fill in a day. A record without a
  // day cannot be placed before the target, so the restore drops it.
  s["run_state"]["checkpoints"]["undated"] = Value{{"id", "undated"}, {"state", on_day(1)}};
  s["run_state"]["status"] = "ending";
  s["run_state"]["run_id"] = 3;
  s["run_state"]["current_ending_id"] = "starved_house";
  s["run_state"]["ending_collection"] = J(R"({"starved_house":{"seen":true}})");
  s["run_state"]["memory_fragments"] = J(R"(["一"])");
  s["rewarded_ad_state"] = J(R"({"run_rewind_once_used":true,"processed_transactions":["t"]})");

  // The checkpoint has its own warned_endings, unlike the current run, so the assertion below can
  // tell which of the two was kept.
  Value target_state = on_day(5);
  target_state["run_state"]["warned_endings"] = J(R"(["family_scattered"])");
  const Value restored = RunCheckpoints::restore_state(
      s, Value{{"checkpoint_id", "first_harvest"}, {"state", target_state}, {"memory", "二"}});
  ASSERT_TRUE(restored.is_object());
  const Value& rs = restored["run_state"];
  EXPECT_EQ(restored["calendar_clock"]["absolute_day"], 5);
  EXPECT_EQ(rs["status"], "playing");
  EXPECT_EQ(rs["run_id"], 4);
  EXPECT_EQ(rs["current_ending_id"], "");
  // The cut is by day, inclusive: both day 5 nodes stay, the day 7 recap would lie in the future
  // and goes.
  EXPECT_EQ(ids(rs["checkpoints"]),
            std::vector<std::string>({"first_meal", "first_harvest", "same_day_later"}));
  EXPECT_EQ(rs["last_checkpoint_id"], "first_harvest");
  EXPECT_EQ(rs["ending_collection"], s["run_state"]["ending_collection"]);
  EXPECT_EQ(rs["memory_fragments"], J(R"(["一","二"])"));
  EXPECT_EQ(rs["warned_endings"], J(R"(["family_scattered"])"));     // from the checkpoint
  EXPECT_EQ(restored["rewarded_ad_state"], s["rewarded_ad_state"]);  // a free rewind renews nothing

  // An effect without a usable game gives a null Value, which a caller can tell from a restored
  // state.
  EXPECT_EQ(RunCheckpoints::restore_state(s, Value{{"state", Value::object()}}), Value());
  EXPECT_EQ(s["run_state"]["status"], "ending");  // the given state is untouched
}

TEST(RunCheckpointsTest, MomentsAreTakenOnlyWhenDueAndThePayloadOnlyThen) {
  int built = 0;
  // Counts its calls, because building the payload means copying the whole game and must not
  // happen for a command that earns no node.
  const IRunLifecycleSystem::CheckpointPayloadFn payload = [&built] {
    ++built;
    return Value{{"saved", true}};
  };
  struct Row {
    const char* name;
    Value before;
    Value after;
    Value command;
    const char* expected_id;  // nullptr: none
  };
  // Some nodes depend on a change between before and after (the first meal flag turning true, the
  // wall going from 0 to 1), so a command repeated later earns nothing. Harvest and raid aftermath
  // go by the command type alone here.
  const std::vector<Row> rows = {
      {"first meal", J(R"({"story_flags":{}})"), J(R"({"story_flags":{"first_meal_done":true}})"),
       J(R"({"type":"storage.distribute_ration"})"), "first_meal"},
      {"first meal chosen in the story", J(R"({"story_flags":{}})"),
       J(R"({"story_flags":{"first_meal_done":true}})"), J(R"({"type":"mainline.resolve_choice"})"),
       "first_meal"},
      {"later rations", J(R"({"story_flags":{"first_meal_done":true}})"),
       J(R"({"story_flags":{"first_meal_done":true}})"), J(R"({"type":"storage.distribute_ration"})"),
       nullptr},
      {"harvest", Value::object(), Value::object(), J(R"({"type":"farm.harvest_plot"})"), "first_harvest"},
      {"wall raised", J(R"({"manor":{"building_levels":{"wall":0}}})"),
       J(R"({"manor":{"building_levels":{"wall":1}}})"), J(R"({"type":"manor.complete_upgrade"})"),
       "first_wall"},
      {"other building", J(R"({"manor":{"building_levels":{"wall":1}}})"),
       J(R"({"manor":{"building_levels":{"wall":1}}})"), J(R"({"type":"manor.upgrade"})"), nullptr},
      {"raid aftermath", Value::object(), Value::object(), J(R"({"type":"manor.resolve_aftermath"})"),
       "first_raid_survived"},
      {"second month", Value::object(), J(R"({"calendar":{"month":2}})"),
       J(R"({"type":"calendar.advance_period"})"), "first_month_settled"},
      {"still first month", Value::object(), J(R"({"calendar":{"month":1}})"),
       J(R"({"type":"calendar.advance_period"})"), nullptr},
  };
  for (const Row& row : rows) {
    built = 0;
    Value after = row.after;
    after["calendar_clock"] = Value{{"absolute_day", 8}, {"shichen", 2}};
    const Value effect = RunCheckpoints::command_checkpoint(row.before, after, row.command, payload);
    if (row.expected_id == nullptr) {
      EXPECT_TRUE(effect.is_null()) << row.name;
      EXPECT_EQ(built, 0) << row.name;
      continue;
    }
    EXPECT_EQ(effect["id"], row.expected_id) << row.name;
    // The day is read from the state after the command, the only one of the two that has a clock
    // in these rows.
    EXPECT_EQ(effect["day"], 8) << row.name;
    EXPECT_EQ(effect["state"], J(R"({"saved":true})")) << row.name;
    EXPECT_EQ(built, 1) << row.name;
  }

  built = 0;
  Value day7 = on_day(7);
  const Value recap = RunCheckpoints::recap_checkpoint(day7, payload);
  EXPECT_EQ(recap["id"], "day_7_recap");
  EXPECT_EQ(recap["label"], "第7日复盘");
  EXPECT_EQ(recap["reason"], "阶段复盘");
  ASSERT_TRUE(RunCheckpoints::apply_checkpoint_save(day7, recap));
  EXPECT_TRUE(RunCheckpoints::recap_checkpoint(day7, payload).is_null()) << "taken once";
  EXPECT_TRUE(RunCheckpoints::recap_checkpoint(on_day(8), payload).is_null());
  // Three calls, one payload: neither the recap already stored nor the wrong day builds a game.
  EXPECT_EQ(built, 1);
}

}  // namespace
}  // namespace tv
