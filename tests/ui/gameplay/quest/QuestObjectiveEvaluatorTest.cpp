// Objective types met from the state, command matching, state matches and the
// plot an earlier command touched.

#include "ui/gameplay/quest/QuestObjectiveEvaluator.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace tv {
namespace {

// Dereferences the parse result straight away, so it takes only text that is valid JSON. Each call
// gives a fresh Value that the caller owns, so tests can change one without affecting another.
Value J(const char* text) { return *parse_json(text); }

// One row of the type table. The objective and state stay as JSON text until the loop parses them,
// and the name is what identifies the row when an expectation fails.
struct TypeCase {
  const char* name;
  const char* objective;
  const char* state;
  bool met;
};

// Rows are independent: each has its own state and objective, and EXPECT lets the loop go on after
// a mismatch, so one run reports every wrong row. Many rows sit on the threshold or one below it,
// such as workshop count 2 against a required 2, then 2 against a required 3.
TEST(QuestObjectiveEvaluatorTest, ObjectiveTypeTable) {
  // Several rows pin a default or a filter. A ticket with no profit fails even against -5, so a
  // missing profit is not read as 0, which would pass. Spot sales of 5 and -3 meet 5 because the
  // negative counts as 0; a plain sum would give 2. Two spot sales exist but one is yam, so a yam
  // count of 2 fails. A bare string "o1" among accepted orders does not count, nor does a contract
  // whose value is the number 3. A missing count or amount means 1, so flour at 0 falls short.
  const TypeCase cases[] = {
      {"flag set", R"({"type":"story_flag","flag":"a"})", R"({"story_flags":{"a":true}})", true},
      {"flag absent", R"({"type":"story_flag","flag":"a"})", R"({})", false},
      {"tech done", R"({"type":"tech_completed","node_id":"n1"})",
       R"({"tech_tree":{"completed_nodes":["n1"]}})", true},
      {"research any", R"({"type":"tech_research_active"})", R"({"tech_tree":{"current_research_id":"n2"}})",
       true},
      {"research needs fireseed", R"({"type":"tech_research_active","requires_fireseed_calibration":true})",
       R"({"tech_tree":{"current_research_id":"n2"}})", false},
      {"research fireseed", R"({"type":"tech_research_active","requires_fireseed_calibration":true})",
       R"({"tech_tree":{"current_research_id":"fire"}})", true},
      {"workshop by node_id", R"({"type":"workshop_output_received","node_id":"r","count":2})",
       R"({"workshop":{"completed_recipe_counts":{"r":2}}})", true},
      {"workshop short", R"({"type":"workshop_recipe_completed","recipe_id":"r","amount":3})",
       R"({"workshop":{"completed_recipe_counts":{"r":2}}})", false},
      {"ticket profit", R"({"type":"market_ticket_profit_at_least","amount":5})",
       R"({"market":{"closed_ticket_history":[{"profit":2},{"profit":6}]}})", true},
      {"ticket without profit", R"({"type":"market_ticket_profit_at_least","amount":-5})",
       R"({"market":{"closed_ticket_history":[{}]}})", false},
      {"order item", R"({"type":"trade_order_fulfilled_item","item_id":"salt","amount":2})",
       R"({"trade":{"order_history":[{"status":"failed","items":{"salt":5}},{"status":"fulfilled","items":{"salt":2}}]}})",
       true},
      {"roster day", R"({"type":"farm_roster_day_settled","member_id":"m"})",
       R"({"farm":{"roster_settlement_days":{"m":1}}})", true},
      {"member owned", R"({"type":"roster_member_owned","member_id":"m"})",
       R"({"roster":{"owned_member_ids":["x"]}})", false},
      {"fuel counts burnables", R"({"type":"inventory_has_all","items":{"fuel":3}})",
       R"({"inventory":{"wood_bundle":3}})", true},
      {"has all short", R"({"type":"inventory_has_all","items":{"egg":1,"tomato":2}})",
       R"({"inventory":{"egg":1,"tomato":1}})", false},
      {"inventory", R"({"type":"inventory_at_least","item_id":"egg","amount":2})",
       R"({"inventory":{"egg":2}})", true},
      {"processed default 1", R"({"type":"processed_item","item_id":"flour"})",
       R"({"inventory":{"flour":0}})", false},
      {"planted", R"({"type":"crop_planted_count_at_least","crop_id":"c","count":2})",
       R"({"farm":{"planted_crop_counts":{"c":2}}})", true},
      {"harvested", R"({"type":"crop_harvested_count_at_least","crop_id":"c"})",
       R"({"farm":{"harvested_crop_counts":{}}})", false},
      {"cooking", R"({"type":"cooking_recipe_completed","recipe_id":"soup"})",
       R"({"cooking":{"recipe_mastery":{"soup":1}}})", true},
      {"resource real", R"({"type":"resource_at_least","resource":"water","amount":2.5})", R"({"water":2.5})",
       true},
      {"resource absent", R"({"type":"resource_at_least","resource":"water","amount":1})", R"({})", false},
      {"building", R"({"type":"building_level","building_id":"b","level":2})",
       R"({"manor":{"building_levels":{"b":1}}})", false},
      {"storage level", R"({"type":"storage_level","field":"cellar_level"})",
       R"({"storage":{"cellar_level":1}})", true},
      {"counting house", R"({"type":"market_counting_house_level"})",
       R"({"market":{"counting_house_level":1}})", true},
      {"processing started", R"({"type":"storage_processing_started_count_at_least","recipe_id":"dry"})",
       R"({"storage":{"processing_started_counts":{"dry":1}}})", true},
      {"population", R"({"type":"population_at_least","amount":3})", R"({"population":{"workers":2}})",
       false},
      {"day reached", R"({"type":"day_reached","day":4})", R"({"calendar_clock":{"absolute_day":4}})", true},
      {"spot sales of item", R"({"type":"trade_spot_sale_count_at_least","item_id":"yam","count":2})",
       R"({"trade":{"order_history":[{"type":"spot_sale","item_id":"yam"},{"type":"spot_sale","item_id":"egg"}]}})",
       false},
      {"spot sale amount clamps negatives", R"({"type":"trade_spot_sale_amount_at_least","amount":5})",
       R"({"trade":{"order_history":[{"type":"spot_sale","amount":5},{"type":"spot_sale","amount":-3}]}})",
       true},
      {"accepted orders by id", R"({"type":"trade_order_accepted_count_at_least","order_id":"o1"})",
       R"({"trade":{"accepted_orders":[{"id":"o2"},"o1"]}})", false},
      {"fulfilled orders", R"({"type":"trade_order_fulfilled_count_at_least"})",
       R"({"trade":{"order_history":[{"type":"order","status":"fulfilled","id":"o"}]}})", true},
      {"roster flag false wanted", R"({"type":"roster_flag","field":"steward","value":false})",
       R"({"roster":{}})", true},
      {"contracts", R"({"type":"roster_contract_count_at_least","count":2})",
       R"({"roster":{"contracts":{"a":{},"b":3}}})", false},
      {"assignments", R"({"type":"roster_assignment_count_at_least","count":1})",
       R"({"roster":{"assignments":{"a":"reserve","b":"","c":"farm"}}})", true},
      {"venture beyond stage", R"({"type":"venture_stage_at_least","venture_id":"v","stage":"proof"})",
       R"({"ventures":{"ventures":{"v":{"unlocked":true,"stage":"scale"}}}})", true},
      {"venture locked", R"({"type":"venture_stage_at_least","venture_id":"v","stage":"proof"})",
       R"({"ventures":{"ventures":{"v":{"unlocked":false,"stage":"scale"}}}})", false},
      {"raid won counts for any", R"({"type":"manor_raid_state","raid_count_at_least":9})",
       R"({"story_flags":{"first_defense_won":true}})", true},
      {"raid deployment", R"({"type":"manor_raid_state","prepared":true,"deployment_ready":true})",
       R"({"manor":{"night_raid":{"prepared":true,"defender_slots":{"a":"m1"},"defense_nodes":["gate"]}}})",
       true},
      {"raid no defence node", R"({"type":"manor_raid_state","deployment_ready":true})",
       R"({"manor":{"night_raid":{"defender_slots":{"a":"m1"},"defense_nodes":[""]}}})", false},
      {"raid waves", R"({"type":"manor_raid_state","wave_count_at_least":2})",
       R"({"manor":{"night_raid":{"wave_history":[1]}}})", false},
      {"command only by evidence", R"({"id":"c","type":"command_success"})", R"({})", false},
      {"unknown type", R"({"type":"no_such_type"})", R"({})", false},
  };
  // The constructor argument lists the research ids that satisfy requires_fireseed_calibration.
  // Current research "fire" therefore passes the calibrated row and "n2" fails it, while the row
  // without that requirement accepts "n2".
  const QuestObjectiveEvaluator eval({"fire"});
  const Value quest = J(R"({"id":"q"})");
  // With no recorded states, each result has to come from the game state alone. That is why the
  // command_success row expects false: nothing in a state shows that a command ran.
  const Value no_states = Value::object();
  for (const auto& c : cases) {
    EXPECT_EQ(eval.is_met(J(c.state), quest, J(c.objective), &no_states), c.met) << c.name;
  }
}

// A change to the set of supported objective types has to be matched by the number here, and
// normally by a row in the table above.
TEST(QuestObjectiveEvaluatorTest, TypeListHasThirtyThreeDistinctTypes) {
  const auto& types = QuestObjectiveEvaluator::objective_types();
  // The set drops repeats before counting, so a list of 33 entries with one name repeated would
  // give 32 and fail.
  EXPECT_EQ(std::set<std::string>(types.begin(), types.end()).size(), 33u);
}

TEST(QuestObjectiveEvaluatorTest, ObjectiveIdFallsBackToTypeAndPosition) {
  // The second argument is the objective's position, which is appended to the type after an
  // underscore.
  EXPECT_EQ(QuestObjectiveEvaluator::objective_id(J(R"({"type":"inventory_at_least"})"), 2),
            "inventory_at_least_2");
  // With neither id nor type, the word "objective" stands in for the type, so the result is still
  // usable as a key.
  EXPECT_EQ(QuestObjectiveEvaluator::objective_id(J(R"({})"), 0), "objective_0");
  // An explicit id wins over both the type and the position, so 5 leaves no trace in the result.
  EXPECT_EQ(QuestObjectiveEvaluator::objective_id(J(R"({"id":"x","type":"t"})"), 5), "x");
}

TEST(QuestObjectiveEvaluatorTest, CommandMatchingAndStateMatch) {
  // Every pair in match must hold, and in addition at least one entry of match_any. One plot_id is
  // a number and the other a string, to check that the two forms compare as equal.
  const Value o = J(R"({"command_type":"farm.apply_tool","match":{"tool_id":"till"},
                        "match_any":[{"plot_id":1},{"plot_id":"2"}]})");
  // Plot 2 fails the first alternative and meets the second, although that one is written as the
  // string "2".
  EXPECT_TRUE(QuestObjectiveEvaluator::command_matches(
      o, J(R"({"type":"farm.apply_tool","tool_id":"till","plot_id":2})")));
  EXPECT_FALSE(QuestObjectiveEvaluator::command_matches(
      o, J(R"({"type":"farm.apply_tool","tool_id":"till","plot_id":3})")));
  // Plot 1 satisfies match_any, but the command has no tool_id, so the required match on "till"
  // fails and the alternative cannot rescue it.
  EXPECT_FALSE(QuestObjectiveEvaluator::command_matches(o, J(R"({"type":"farm.apply_tool","plot_id":1})")));

  const Value state = J(R"({"farm":{"plots":[{"id":1,"crop_id":"yam"}]},"story":"abc","money":5.0})");
  // A null match means no condition was set, so it holds for any state. The array at the end of
  // this test is different: it is a value of the wrong shape and fails.
  EXPECT_TRUE(QuestObjectiveEvaluator::state_match_holds(state, Value()));
  // A numeric path segment is a zero-based array index, not a plot id: segment 0 reaches the plot
  // whose id is 1.
  EXPECT_TRUE(QuestObjectiveEvaluator::state_match_holds(
      state, J(R"({"path":"farm.plots.0.crop_id","equals":"yam"})")));
  // Index 1 is past the end of the one-element array, so the path resolves to nothing and the
  // match fails.
  EXPECT_FALSE(QuestObjectiveEvaluator::state_match_holds(
      state, J(R"({"path":"farm.plots.1.crop_id","equals":"yam"})")));
  // Numbers compare by value across types: the state holds the real 5.0 and the match the integer
  // 5.
  EXPECT_TRUE(QuestObjectiveEvaluator::state_match_holds(state, J(R"({"path":"money","equals":5})")));
  // For a string, contains is a substring test: "b" lies inside "abc".
  EXPECT_TRUE(QuestObjectiveEvaluator::state_match_holds(state, J(R"({"path":"story","contains":"b"})")));
  EXPECT_FALSE(
      QuestObjectiveEvaluator::state_match_holds(state, J(R"({"equals":5})")));  // no path never holds
  // A path that resolves is not enough by itself; without equals or contains there is nothing to
  // compare, and the match fails.
  EXPECT_FALSE(QuestObjectiveEvaluator::state_match_holds(state, J(R"({"path":"money"})")));
  EXPECT_FALSE(QuestObjectiveEvaluator::state_match_holds(state, J(R"([1])")));
}

// Planting on the selected plot with no plot_id: the plot comes from the farm's
// selection before the command, and the chained plot objective looks there first.
TEST(QuestObjectiveEvaluatorTest, PlotObjectiveFollowsTheCommandsPlot) {
  const QuestObjectiveEvaluator eval;
  const Value quest = J(R"({"id":"q","objectives":[
      {"id":"plant","type":"command_success","command_type":"farm.plant_crop"},
      {"id":"grown","type":"farm_plot_state","match":{"crop_id":"yam"},"match_command_plot":true,"after_objective":"plant"}]})");
  const Value before = J(R"({"farm":{"selected_plot_id":2}})");
  // Both plots grow yam and plot 1 comes first, so a plain search for the crop would stop at plot
  // 1. Only the plot taken from the command leads to plot 2.
  const Value after = J(R"({"calendar_clock":{"absolute_day":3},"farm":{"selected_plot_id":2,
      "plots":[{"id":1,"crop_id":"yam"},{"id":2,"crop_id":"yam"}]}})");
  const Value command = J(R"({"type":"farm.plant_crop","crop_id":"yam"})");
  const int64_t plot = QuestObjectiveEvaluator::affected_plot_id(before, after, command);
  EXPECT_EQ(plot, 2);
  Value states = Value::object();
  // One call completes both objectives: the command completes "plant", which unlocks "grown"
  // within the same pass. The return value reports whether the states changed, so repeating the
  // call later gives false.
  EXPECT_TRUE(eval.record_evidence(after, quest, command, J(R"({"title":"种下"})"), plot, states));
  EXPECT_EQ(get_int(states["plant"]["evidence"], "affected_plot_id"), 2);
  // The day is read from calendar_clock.absolute_day in the state after the command, which is 3
  // here.
  EXPECT_EQ(get_int(states["plant"], "met_at_day"), 3);
  // The title comes from the result value passed beside the command, and its non-ASCII text must
  // survive unchanged.
  EXPECT_EQ(get_string(states["plant"]["evidence"], "title"), "种下");
  EXPECT_EQ(get_int(states["grown"]["evidence"], "plot_id"), 2);
  EXPECT_TRUE(eval.objectives_complete(after, quest, states));
  // A second pass changes nothing.
  EXPECT_FALSE(eval.record_evidence(after, quest, command, Value::object(), plot, states));
}

TEST(QuestObjectiveEvaluatorTest, ChainedObjectiveWaitsForItsPredecessor) {
  const QuestObjectiveEvaluator eval;
  // Objective "b" matches the command by itself, but after_objective holds it back until "a" has
  // its two eggs.
  const Value quest = J(R"({"id":"q","objectives":[
      {"id":"a","type":"inventory_at_least","item_id":"egg","amount":2},
      {"id":"b","type":"command_success","command_type":"x.go","after_objective":"a"}]})");
  Value states = Value::object();
  const Value poor = J(R"({"inventory":{"egg":1}})");
  // The command matches "b", yet one egg leaves "a" unmet, so no completion may be recorded for
  // "b".
  eval.record_evidence(poor, quest, J(R"({"type":"x.go"})"), Value::object(), 0, states);
  EXPECT_FALSE(get_bool(states["b"], "completed"));
  const Value rich = J(R"({"inventory":{"egg":2}})");
  // With two eggs "a" completes, and the same command now completes "b" in the same call.
  eval.record_evidence(rich, quest, J(R"({"type":"x.go"})"), Value::object(), 0, states);
  EXPECT_TRUE(get_bool(states["a"], "completed"));
  EXPECT_TRUE(get_bool(states["b"], "completed"));
  // Stock eaten later: the objective stays completed.
  const Value rebuilt = eval.rebuild_states(poor, quest, false, states);
  // The poor state has one egg and would fail "a" on its own, so this completion can only come
  // from the earlier states handed to the rebuild.
  EXPECT_TRUE(get_bool(rebuilt["a"], "completed"));
}

// The rebuilt states sit under each objective's resolved id, whether the
// objective names itself or takes its id from its type and place.
TEST(QuestObjectiveEvaluatorTest, RebuiltStatesFollowTheResolvedId) {
  // The id column is the key the rebuilt state is expected under, which may differ from what the
  // objective's own JSON says.
  struct Row {
    const char* name;
    const char* objective;
    const char* id;
    int64_t eggs;
    bool completed;
  };
  // The last row gives an empty id, which is treated like a missing one, so the key falls back to
  // type and position.
  const std::vector<Row> rows = {
      {"own id, met", R"({"id":"eggs","type":"inventory_at_least","item_id":"egg","amount":2})", "eggs", 2,
       true},
      {"own id, short", R"({"id":"eggs","type":"inventory_at_least","item_id":"egg","amount":2})", "eggs", 1,
       false},
      {"no id, met", R"({"type":"inventory_at_least","item_id":"egg","amount":2})", "inventory_at_least_0", 2,
       true},
      {"empty id, short", R"({"id":"","type":"inventory_at_least","item_id":"egg","amount":2})",
       "inventory_at_least_0", 1, false},
  };
  const QuestObjectiveEvaluator eval;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Value quest = J(R"({"id":"q"})");
    // The objective is the only one in the quest, so its position is 0, which is where the _0 in
    // the generated ids comes from.
    quest["objectives"] = Value::array({J(r.objective)});
    Value state = Value::object();
    state["inventory"] = Value{{"egg", r.eggs}};
    // The earlier states are empty, so completion here depends only on the egg count.
    const Value rebuilt = eval.rebuild_states(state, quest, false, Value::object());
    // ASSERT is used for the size and the key because the lines below index by that id. Exactly
    // one entry also rules out a second copy under another key.
    ASSERT_EQ(rebuilt.size(), 1u);
    ASSERT_TRUE(has(rebuilt, r.id));
    EXPECT_EQ(get_bool(rebuilt[r.id], "completed"), r.completed);
    // The type is stored for unmet objectives too, as the rows that fall short show.
    EXPECT_EQ(get_string(rebuilt[r.id], "type"), "inventory_at_least");
  }
}

TEST(QuestObjectiveEvaluatorTest, LogEntriesRebuildCommands) {
  // The two plots differ so that each tool points to one of them: plot 1 has no crop and is in the
  // normal state, plot 4 has a crop and is watered.
  const Value state = J(R"({"farm":{"plots":[{"id":1,"crop_id":"","state":"normal"},
                                             {"id":4,"crop_id":"sweet_potato","water_state":"watered"}]}})");
  // Being blocked overrides success: the entry says both, and no command is rebuilt from it.
  EXPECT_TRUE(QuestObjectiveEvaluator::command_from_log_entry(
                  state, J(R"({"type":"a","success":true,"blocked":true})"))
                  .is_null());
  // Without a type there is no command to rebuild, so the result is null even though the entry
  // succeeded.
  EXPECT_TRUE(QuestObjectiveEvaluator::command_from_log_entry(state, J(R"({"success":true})")).is_null());
  // The entry names no plot, so the plot is inferred from the state: watering resolves to plot 4,
  // the watered one.
  const Value water = QuestObjectiveEvaluator::command_from_log_entry(
      state, J(R"({"type":"farm.apply_tool","tool_id":"water","success":true,"title":"x"})"));
  EXPECT_EQ(get_int(water, "plot_id"), 4);
  // The title belongs to the log entry and is not carried into the rebuilt command.
  EXPECT_FALSE(has(water, "title"));
  const Value till = QuestObjectiveEvaluator::command_from_log_entry(
      state, J(R"({"type":"farm.apply_tool","tool_id":"till","success":true})"));
  // The same state gives another plot for another tool: tilling resolves to plot 1, the one with
  // an empty crop_id.
  EXPECT_EQ(get_int(till, "plot_id"), 1);
}

}  // namespace
}  // namespace tv
