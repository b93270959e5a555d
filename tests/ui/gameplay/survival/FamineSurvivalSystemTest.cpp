/*
 * Checks how a survival action is previewed, listed and settled against small tables of actions
 * and balance values. A test takes a fresh state, changes the few fields it needs and reads the
 * effects that settle returns; the effects are compared and not applied. Random rolls are handed
 * in as a list from which settle removes what it uses, so an outcome is fixed by the test and the
 * number of rolls left shows whether one was taken. The last cases cover the refusal of unfit rows
 * at load and the packaged action table.
 */
#include "ui/gameplay/survival/FamineSurvivalSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Value.h"

namespace tv {
namespace {

// The parse result is dereferenced without a check, so the text must be valid JSON.
Value J(const char* text) { return *parse_json(text); }

Value act(const std::string& id) { return Value{{"type", "survival.execute_action"}, {"action_id", id}}; }

// Built once and shared by the tests, hence the const reference; a test that needs other numbers
// copies it first. An energy of 40 plus the rest's 60 reaches 100, and a forced rest wakes at 30.
const Value& balance() {
  static const Value b = J(R"({
    "survival": {"deadlock_threshold": 10},
    "initial_state": {"rest_conserve_energy_gain": 60, "forced_rest_energy": 30,
                      "forced_rest_child_satiety_change": -5, "child_satiety_alert_threshold": 12}
  })");
  return b;
}

// The order of the rows matters: the list of available actions is expected in this order, and one
// test reads beg_water by its position. The emergency rows are marked deadlock_only, and bar_card
// is director_only and so is not indexed.
const Value& actions() {
  static const Value a = J(R"({"actions": [
    {"id": "rest_conserve", "always_succeed": true, "hours_cost": 0,
     "success_narration": {"title": "歇息", "body": "睡了。", "emphasis": ["歇息"]}},
    {"id": "dig", "base_success": 0.6, "success_decay": 0.2, "energy_cost": 3, "hours_cost": 2,
     "on_success": {"inventory_change": {"reed_root": 2}, "resource_change": {"energy": 1}},
     "on_fail": {"set_flag": "dig_failed"},
     "success_narration": {"title": "挖到了", "body": "挖到根。", "emphasis": ["根"]},
     "fail_narration": {"title": "空手", "body": "什么也没有。"}},
    {"id": "long_walk", "base_success": 0.05, "success_decay": 0.3, "energy_cost": 3, "hours_cost": 1,
     "allow_exhausted_chain": true},
    {"id": "ask", "base_success": 0.3, "success_decay": 0.1, "boost_npc": "王老汉", "boost_threshold": 10,
     "boost_rate": 0.9, "hours_cost": 1},
    {"id": "beg_water", "deadlock_only": true, "always_succeed": true, "hours_cost": 1},
    {"id": "distill_dirty_water", "deadlock_only": true, "always_succeed": true, "hours_cost": 2,
     "energy_cost": 2},
    {"id": "late_story", "always_succeed": true, "hours_cost": 1,
     "availability": {"story_node_order": ["wake", "well", "field"], "min_story_node_id": "field"}},
    {"id": "hidden", "always_succeed": true, "hours_cost": 1,
     "availability": {"story_flag_present": "never", "hide_when_unavailable": true}},
    {"id": "tired_only", "always_succeed": true, "hours_cost": 1, "availability": {"max_energy": 20}},
    {"id": "limited", "always_succeed": true, "hours_cost": 1, "daily_limit": 1},
    {"id": "bar_card", "director_only": true, "hours_cost": 0}
  ]})");
  return a;
}

// An ordinary day: satiety 40 and water 20 are both above the deadlock threshold of 10, so
// emergency actions are closed until a test lowers one of them or sets another trigger.
Value base_state() {
  return J(R"({"energy": 40, "household_satiety": 40, "child_satiety": 30,
               "inventory": {"clean_water": 20}, "today_actions": [],
               "calendar_clock": {"absolute_day": 3, "shichen": 4},
               "story_flags": {}, "current_node_id": "wake", "npc_affections": {}})");
}

// Uses are counted by how often the id occurs in today_actions, so repeating the id stands for
// using the action that many times today.
Value today(int dig_uses, const char* id = "dig") {
  Value list = Value::array();
  for (int i = 0; i < dig_uses; ++i) list.push_back(id);
  return list;
}

TEST(FamineSurvivalSystemTest, SuccessRateDecaysToItsFloorUnlessBoosted) {
  FamineSurvivalSystem survival(actions(), balance());
  struct Row {
    const char* id;
    int uses;
    int64_t affection;
    double rate;
  };
  // The rate is the base less the decay for each use today, and never under 0.1: dig goes 0.6,
  // 0.4, 0.2 and then stays at 0.1. The floor also lifts long_walk, whose base is only 0.05. An
  // affection of 10 meets the threshold of ask and gives 0.9 even after five uses, where decay
  // would leave the floor. An action that always succeeds does not decay.
  const std::vector<Row> rows = {
      {"dig", 0, 0, 0.6},  {"dig", 1, 0, 0.4},           {"dig", 2, 0, 0.2}, {"dig", 3, 0, 0.1},
      {"dig", 6, 0, 0.1},  {"long_walk", 0, 0, 0.1},     {"ask", 0, 0, 0.3}, {"ask", 2, 0, 0.1},
      {"ask", 5, 10, 0.9}, {"rest_conserve", 4, 0, 1.0},
  };
  for (const Row& row : rows) {
    Value state = base_state();
    state["today_actions"] = today(row.uses, row.id);
    state["npc_affections"]["王老汉"] = row.affection;
    // Compared with a tolerance, since repeated steps of 0.2 are not exact in floating point.
    EXPECT_NEAR(get_float(survival.preview_action(state, row.id), "success_rate"), row.rate, 1e-9)
        << row.id << " after " << row.uses;
  }
}

TEST(FamineSurvivalSystemTest, RollEqualToTheRateFails) {
  FamineSurvivalSystem survival(actions(), balance());
  struct Row {
    double roll;
    bool success;
  };
  // A roll succeeds only when it is strictly below the rate, so 0.6 against dig's first rate of
  // 0.6 is a failure.
  for (const Row& row : std::vector<Row>{{0.59, true}, {0.6, false}, {0.9, false}}) {
    // The second roll is a spare: one must be left over after settling, which proves that only one
    // was drawn.
    Value rolls = Value::array({row.roll, 0.5});
    const Value out =
        survival.settle(base_state(), J(R"({"type": "survival.execute_action", "action_id": "dig"})"), rolls);
    EXPECT_EQ(out["result"]["success"], row.success) << row.roll;
    EXPECT_EQ(rolls.size(), 1u) << "one roll taken";
    EXPECT_FALSE(out["result"].contains("blocked"));
    const Value& effects = out["effects"];
    // The hours and the entry for the daily count are the same whether the attempt succeeds or
    // fails.
    EXPECT_EQ(effects["time_change"], J(R"({"shichen": 2})"));
    EXPECT_EQ(effects["daily_action"], "dig");
    if (row.success) {
      EXPECT_EQ(effects["resource_change"]["energy"], -2) << "cost -3 merged with the outcome's +1";
      EXPECT_EQ(effects["inventory_change"]["reed_root"], 2);
      EXPECT_EQ(effects["narration"]["title"], "挖到了");
    } else {
      EXPECT_EQ(effects["set_flag"], "dig_failed");
      // A failure has no energy gain to merge, so the full cost stands.
      EXPECT_EQ(effects["resource_change"]["energy"], -3);
    }
  }
}

TEST(FamineSurvivalSystemTest, ExhaustionForcesRestAndWakesAtItsEnergy) {
  FamineSurvivalSystem survival(actions(), balance());
  Value state = base_state();
  // Equal to the cost of dig, so paying it leaves nothing.
  state["energy"] = 3;
  // A roll of 0.0 makes dig succeed, and its +1 would leave 3 - 3 + 1 = 1 energy. The rest is
  // forced all the same, so the gain from the outcome does not save the player from exhaustion.
  Value rolls = Value::array({0.0});
  const Value out = survival.settle(state, act("dig"), rolls);
  const Value& effects = out["effects"];
  EXPECT_EQ(effects["time_change"], J(R"({"shichen": 2, "force_next_day": true})"));
  EXPECT_EQ(effects["child_satiety_change"], -5);
  // The waking energy is a fixed value, the 30 of the balance table, and sits in a block of its
  // own apart from the action's resource change.
  EXPECT_EQ(effects["post_time_effects"], J(R"({"resource_set": {"energy": 30}})"));
  EXPECT_NE(out["result"]["body"].get<std::string>().find("你已筋疲力尽"), std::string::npos);

  // Allowed to drain to nothing: no forced rest.
  Value chain_rolls = Value::array({0.9});
  // The same energy of 3 and the same cost of 3, but this row sets allow_exhausted_chain, so only
  // its own hour passes.
  const Value chained = survival.settle(state, act("long_walk"), chain_rolls);
  EXPECT_EQ(chained["effects"]["time_change"], J(R"({"shichen": 1})"));
  EXPECT_FALSE(chained["effects"].contains("post_time_effects"));
  EXPECT_FALSE(chained["effects"].contains("child_satiety_change"));
}

TEST(FamineSurvivalSystemTest, RestSleepsToTheNextDayOrTheNextBeat) {
  FamineSurvivalSystem survival(actions(), balance());
  Value rolls = Value::array({0.3});
  Value out = survival.settle(base_state(), act("rest_conserve"), rolls);
  // The row costs no hours; the jump to the next day alone moves the time.
  EXPECT_EQ(out["effects"]["time_change"], J(R"({"shichen": 0, "force_next_day": true})"));
  EXPECT_EQ(rolls.size(), 1u) << "always_succeed takes no roll";
  EXPECT_EQ(out["result"]["roll"], 0.0);

  struct Row {
    int64_t day;
    int64_t days;
    const char* when;
  };
  // Once the chapter flag is set, a rest runs to the next ten-day beat, which starts on day 1, 11,
  // 21 or 31 and so on. From day 10 that is 1 day, to the 11th; from day 21 it is 10 days, to day
  // 31, the first of the second month.
  for (const Row& row : std::vector<Row>{{10, 1, "1年1月中旬"}, {21, 10, "1年2月上旬"}}) {
    Value state = base_state();
    state["story_flags"]["chapter1_day30_summary_completed"] = true;
    state["calendar_clock"]["absolute_day"] = row.day;
    state["energy"] = 0;  // even exhausted, a beat rest stays a valid multi-day step
    out = survival.settle(state, act("rest_conserve"), rolls);
    EXPECT_EQ(out["effects"]["time_change"]["mode"], "daily_days") << row.day;
    EXPECT_EQ(out["effects"]["time_change"]["days"], row.days) << row.day;
    EXPECT_FALSE(out["effects"]["time_change"].contains("force_next_day")) << row.day;
    // From 0 the usual gain of 60 would give only 60, so a beat rest sets the energy to 100
    // outright.
    EXPECT_EQ(out["effects"]["resource_set"], J(R"({"energy": 100})")) << row.day;
    EXPECT_NE(out["result"]["body"].get<std::string>().find(row.when), std::string::npos)
        << out["result"]["body"];
    EXPECT_EQ(out["result"]["emphasis"].back(), "推进一旬");
  }
}

TEST(FamineSurvivalSystemTest, ForcedBeatRestIsNotForcedToTheNextDay) {
  Value data = J(R"({"actions": [{"id": "rest_conserve", "always_succeed": true, "energy_cost": 5}]})");
  // Works on a copy, because balance() hands out one shared value.
  Value b = balance();
  b["initial_state"]["rest_conserve_energy_gain"] = 0;
  FamineSurvivalSystem survival(data, b);
  Value state = base_state();
  // The cost of 5 uses up the energy and the gain is 0, which would force a rest for an ordinary
  // action. The beat rest must win: adding force_next_day would contradict its count of days.
  state["energy"] = 5;
  state["story_flags"]["chapter1_day30_summary_completed"] = true;
  Value rolls = Value::array();
  const Value out = survival.settle(state, act("rest_conserve"), rolls);
  // Day 3 to the next beat on day 11 makes 8 days.
  EXPECT_EQ(out["effects"]["time_change"], J(R"({"mode": "daily_days", "days": 8})"));
  EXPECT_FALSE(out["effects"].contains("post_time_effects"));
}

TEST(FamineSurvivalSystemTest, AvailabilityReasonsInOrder) {
  FamineSurvivalSystem survival(actions(), balance());
  struct Row {
    const char* name;
    const char* id;
    const char* patch;  // merged over the base state
    bool available;
    const char* reason;
  };
  // The threshold is inclusive, as satiety 10 already opens beg_water. Rows that are available
  // still carry the general reason text, so a caller has to go by available or state and not by
  // whether a reason is present. A node missing from the story order counts as too early. The
  // energy limit closes tired_only because 40 is above 20.
  const std::vector<Row> rows = {
      {"deadlock closed", "beg_water", "{}", false, "还没到断水断粮的绝境，先用常规办法救家。"},
      {"deadlock open", "beg_water", R"({"household_satiety": 10})", true,
       "当前条件还没凑齐，先补足消耗、看过剧情再回来。"},
      {"deadlock used", "beg_water", R"({"household_satiety": 5, "today_actions": ["beg_water"]})", false,
       "今日这道救急法已经用过，先把余下的急事处理完。"},
      {"emergency chain", "beg_water", R"({"critical_days": 1, "today_actions": ["identify_wild_greens"]})",
       true, "当前条件还没凑齐，先补足消耗、看过剧情再回来。"},
      {"first water rule", "distill_dirty_water", R"({"story_flags": {"first_meal_done": true}})", true,
       "当前条件还没凑齐，先补足消耗、看过剧情再回来。"},
      {"first water done", "distill_dirty_water",
       R"({"story_flags": {"first_meal_done": true, "first_water_secured": true}})", false,
       "还没到断水断粮的绝境，先用常规办法救家。"},
      {"daily limit", "limited", R"({"today_actions": ["limited"]})", false,
       "今日已经仔细翻过，等明日再看看。"},
      {"story too early", "late_story", "{}", false, "主线剧情还没走到这一步，先推进当前的剧情再说。"},
      {"story reached", "late_story", R"({"current_node_id": "field"})", true,
       "当前条件还没凑齐，先补足消耗、看过剧情再回来。"},
      {"node outside order", "late_story", R"({"current_node_id": "elsewhere"})", false,
       "主线剧情还没走到这一步，先推进当前的剧情再说。"},
      {"flag missing", "hidden", "{}", false, "这桩事眼下已经不合时宜，先处理当前账页上的急事。"},
      {"energy too high", "tired_only", "{}", false, "体力尚能支撑，今日急事还没处理完。"},
  };
  for (const Row& row : rows) {
    Value state = base_state();
    // A merge patch joins objects key by key but replaces arrays whole, so today_actions in a
    // patch is the complete list, and "{}" leaves the base state as it is.
    state.merge_patch(J(row.patch));
    const Value preview = survival.preview_action(state, row.id);
    EXPECT_EQ(preview["available"], row.available) << row.name;
    EXPECT_EQ(preview["disabled_reason"], row.reason) << row.name;
    EXPECT_EQ(preview["state"], row.available ? "available" : "locked") << row.name;
    Value rolls = Value::array({0.0});
    // The actions in these rows always succeed, so a failed result can only come from a refusal.
    const Value out = survival.settle(state, act(row.id), rolls);
    EXPECT_EQ(out["result"]["success"], row.available) << row.name << ": preview and settle agree";
    if (!row.available) {
      EXPECT_EQ(out["result"]["title"], "暂不能行动") << row.name;
      EXPECT_EQ(out["result"]["action_id"], row.id) << row.name;
      EXPECT_EQ(out["result"]["emphasis"], Value::array({"暂不能行动"})) << row.name;
      // A refusal must cost nothing: no time, no energy and no daily use.
      EXPECT_EQ(out["effects"], Value::object()) << row.name;
      EXPECT_EQ(rolls.size(), 1u) << row.name << ": a refusal takes no roll";
    }
  }
  Value rolls = Value::array();
  const Value unknown = survival.settle(base_state(), act("nope"), rolls);
  // An unknown or refused action still names itself; the unknown one highlights nothing.
  EXPECT_EQ(unknown["result"],
            J(R"({"action_id": "nope", "success": false, "blocked": true, "title": "未知行动",
                                     "body": "这个行动暂时无法执行。", "emphasis": []})"));
  // Compared whole, so the preview of an unknown action has just these two members and neither a
  // state nor a reason.
  EXPECT_EQ(survival.preview_action(base_state(), "nope"), J(R"({"available": false, "success_rate": 0.0})"));
}

TEST(FamineSurvivalSystemTest, ListSkipsClosedEmergenciesAndHiddenRows) {
  FamineSurvivalSystem survival(actions(), balance());
  auto ids = [&](const Value& state) {
    std::vector<std::string> out;
    for (const Value& entry : survival.get_available_actions(state)) out.push_back(entry["id"]);
    return out;
  };
  // Locked rows such as late_story and tired_only stay in the list, so the player can see why they
  // are closed. The row hidden asks to be left out when unavailable, and the emergencies are
  // absent while there is no deadlock.
  EXPECT_EQ(ids(base_state()), (std::vector<std::string>{"rest_conserve", "dig", "long_walk", "ask",
                                                         "late_story", "tired_only", "limited"}));
  Value deadlock = base_state();
  // Water at 3 is under the threshold of 10 and opens the deadlock while satiety is still 40, so
  // either need is enough.
  deadlock["inventory"]["clean_water"] = 3;
  deadlock["today_actions"] = J(R"(["beg_water"])");
  const Value list = survival.get_available_actions(deadlock);
  // With a deadlock open, a used emergency stays in the list as locked instead of vanishing. It
  // comes fifth, after the four ordinary rows that stand before it in the table.
  EXPECT_EQ(list[4]["id"], "beg_water");
  EXPECT_EQ(list[4]["state"], "locked");
  EXPECT_EQ(list[4]["disabled_reason"], "今日这道救急法已经用过，先把余下的急事处理完。");
  const Value overview = survival.build_snapshot(deadlock);
  EXPECT_EQ(overview["danger_hint"], "你眼前发黑，只能靠现代求生直觉先抢回一口水和一口热汤。");
  EXPECT_EQ(overview["water"], 3);
}

TEST(FamineSurvivalSystemTest, KnowledgeAndMagnifierAddTheirExtras) {
  // Neither row changes the inventory by itself, so whatever appears there comes from the
  // knowledge or the magnifier. The emphasis is a plain string on purpose, to check that it is
  // turned into a list.
  Value data = J(R"({"actions": [
    {"id": "distill_dirty_water", "always_succeed": true, "hours_cost": 1},
    {"id": "identify_wild_greens", "always_succeed": true, "energy_cost": 3, "hours_cost": 1,
     "success_narration": {"title": "认出", "body": "好。", "emphasis": "野菜"}}]})");
  FamineSurvivalSystem survival(data, balance());
  Value state = base_state();
  state["household_satiety"] = 5;
  state["tech_tree"] = J(R"({"completed_nodes": ["clean_water_knowledge"]})");
  state["xinhuo_buffs"] = J(R"({"magnifying_glass": 1})");
  Value rolls = Value::array();
  Value out = survival.settle(state, act("distill_dirty_water"), rolls);
  EXPECT_EQ(out["effects"]["inventory_change"], J(R"({"clean_water": 1})"));
  // Settled on the same state as before, since the effects of the first action were not applied to
  // it.
  out = survival.settle(state, act("identify_wild_greens"), rolls);
  EXPECT_EQ(out["effects"]["inventory_change"], J(R"({"wild_herbs": 1})"));
  // The magnifier brings the cost of 3 down to 2.
  EXPECT_EQ(out["effects"]["resource_change"]["energy"], -2);
  EXPECT_EQ(out["result"]["emphasis"], J(R"(["野菜", "退热草"])"));
}

TEST(FamineSurvivalSystemTest, RowsThatCannotSettleAreRefusedAtLoad) {
  std::vector<std::string> errors;
  // The sink writes into a local vector by reference, so the old one must be put back before the
  // test returns. That happens ahead of the ASSERT, which would leave the function at once on
  // failure.
  auto old = log::set_sink([&](log::Level level, const std::string& text) {
    if (level == log::Level::Error) errors.push_back(text);
  });
  Value data = actions();
  // Takes no time, so it could be repeated without end within a day. Only the rest is allowed
  // that, which is why exactly one error is expected although rest_conserve and bar_card also cost
  // 0 hours.
  data["actions"].push_back(J(R"({"id": "free_time", "always_succeed": true, "hours_cost": 0})"));
  FamineSurvivalSystem survival(data, balance());
  log::set_sink(old);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("free_time"), std::string::npos);
  EXPECT_EQ(survival.action("free_time"), nullptr);
  EXPECT_EQ(survival.action("bar_card"), nullptr) << "director-only rows are not indexed";
  EXPECT_NE(survival.action("rest_conserve"), nullptr) << "the rest may take no shichen";

  struct Row {
    const char* row;
    bool fit;
  };
  // A fit row has an id, a whole number of hours that moves time and no negative energy cost.
  // Without hours_cost it is still fit when both outcomes bring a time change of their own.
  for (
      const Row& row : std::vector<Row>{
          {R"({"id": "a", "hours_cost": 1})", true},
          {R"({"id": "a"})", false},
          {R"({"id": "a", "hours_cost": 1.5})", false},
          {R"({"id": "a", "hours_cost": 2, "energy_cost": -1})", false},
          {R"({"hours_cost": 2})", false},
          {R"({"id": "a", "on_success": {"time_change": {"shichen": 1}}, "on_fail": {"time_change": {"shichen": 1}}})",
           true},
      }) {
    // The validator returns the complaint as text; empty means that the row is fit.
    EXPECT_EQ(FamineSurvivalSystem::validate_action(J(row.row)).empty(), row.fit) << row.row;
  }
}

// The packaged table loads whole and names the actions other screens rely on.
TEST(FamineSurvivalSystemTest, PackagedTableLoadsWithoutRefusals) {
  const auto text =
      files::read_text(std::string(TOLVASH_TEST_RES_DIR) + "/ui/gameplay/data/chapter1_actions.json");
  // Both asserts stop the test before an empty optional would be dereferenced.
  ASSERT_TRUE(text.has_value());
  const auto data = parse_json(*text);
  ASSERT_TRUE(data.has_value());
  for (const Value& row : (*data)["actions"]) {
    // Director-only rows are not indexed by the system, so the rules for hours and energy are not
    // asked of them.
    if (!get_bool(row, "director_only")) {
      EXPECT_EQ(FamineSurvivalSystem::validate_action(row), "") << row["id"];
    }
  }
  FamineSurvivalSystem survival(*data, balance());
  for (const char* id : {"rest_conserve", "daily_water_plan", "daily_food_plan", "identify_wild_greens",
                         "distill_dirty_water", "beg_water"}) {
    EXPECT_NE(survival.action(id), nullptr) << id;
  }
}

}  // namespace
}  // namespace tv
