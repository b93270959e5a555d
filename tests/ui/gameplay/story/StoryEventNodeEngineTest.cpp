/*
 * Drives the story engine over a small fixture story and then over the packaged chapter. Read-only
 * checks call the engine directly with a state record; other commands run through `StoryHub`,
 * whose hub applies the effects, so the tests can look at the state afterwards. The fixtures are
 * tied together by node, script and arc ids and by node positions, so a change to one moves
 * expectations in many tests. Later tests compare preview with settle, the overview watch with the
 * snapshot, and a remade view with a fresh one.
 */
#include "ui/gameplay/story/StoryEventNodeEngine.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "ui/gameplay/core/GameDataCenter.h"

namespace {

using tv::StoryEventNodeEngine;
using tv::Value;

// --- Fixture: a small chain of nodes --------------------------------------------------
//   a -> b -> c (next list with a branch) -> d / e ... f (gated)
Value fixture_nodes() {
  // Positions matter as much as ids: a to f stand at 0 to 5 and the text entry at 6. Expected
  // cursors such as 1 for b, 2 for c and the clamp of 99 to 6 come straight from this order, so a
  // node added anywhere moves some of them.
  Value nodes = Value::array();
  nodes.push_back(Value{{"id", "a"}, {"title", "醒来"}, {"text", "醒来了。"}, {"chapter_id", "chapter1"}});
  nodes.push_back(
      Value{{"id", "b"}, {"title", "第一餐"}, {"script_ref", "s_b"}, {"summary_text", "吃上了。"}});
  // The options come in three forms: a plain id, a record tied to a choice, and a record whose
  // target carries its own condition. `d` stands first, which makes it the fallback when neither
  // the choice nor the flag applies.
  nodes.push_back(Value{{"id", "c"},
                        {"title", "岔路"},
                        {"script_ref", "s_c"},
                        {"next", Value::array({"d", Value{{"node_id", "e"}, {"choice_id", "go_e"}},
                                               Value{{"node_id", "f"}}})}});
  nodes.push_back(Value{{"id", "d"}, {"title", "大路"}});
  nodes.push_back(Value{{"id", "e"}, {"title", "小路"}, {"ending_type", "good"}});
  // `wall_built` is not set in `base_state`, so f stays closed until a test sets the flag.
  nodes.push_back(Value{
      {"id", "f"},
      {"title", "夜防"},
      {"conditions", Value{{"story_flag", "wall_built"}}},
      {"blocked", Value{{"title", "墙还没立"}, {"body", "先筑墙。"}, {"emphasis", Value::array({"墙"})}}}});
  nodes.push_back("not a record");
  // The scene `accept` can be named by that key or by its `scene_id`, and the lifecycle test does
  // both. Its choice `try` leads on to b2 and carries effects, while `later` is a bare id for the
  // refusal checks. `required_item_id` is the good that completion uses up; `required_item_name`
  // is the word shown when it is lacking.
  Value arcs{
      {"soap_arc",
       Value{{"title", "草木灰皂"},
             {"emphasis", Value::array({"灰皂"})},
             {"required_item_id", "soap_bar"},
             {"required_item_name", "肥皂块"},
             {"scenes",
              Value{{"accept",
                     Value{{"scene_id", "soap_accept"},
                           {"title", "起意"},
                           {"source_npc", "青漪"},
                           {"beats",
                            Value::array(
                                {Value{{"beat_id", "b1"},
                                       {"speaker", "青漪"},
                                       {"text", "灶灰能做皂吗？"},
                                       {"choices", Value::array({Value{{"choice_id", "try"},
                                                                       {"description", "试试看。"},
                                                                       {"next_beat_id", "b2"},
                                                                       {"npc_change", Value{{"vuz", 2}}},
                                                                       {"gossip_milestone_id", "soap_talk"}},
                                                                 Value{{"choice_id", "later"}}})}},
                                 Value{{"beat_id", "b2"}, {"text", "那就熬一锅。"}}})}}},
                    {"proof",
                     Value{{"scene_id", "soap_proof"},
                           {"title", "试成"},
                           {"presentation", "popup"},
                           {"beats", Value::array({Value{{"beat_id", "p1"}, {"text", "皂成了。"}}})}}}}}}}};
  return Value{{"nodes", nodes}, {"side_arcs", arcs}};
}

// Scripts and nodes point at each other: a node's `script_ref` names the script, and `node_ids`
// names the node. Only b and c have scripts, which leaves the other nodes for the path without
// one. `s_b` alone has a volume title, and the chronicle check reads it back.
Value fixture_scripts() {
  return Value{
      {"scripts", Value::array({Value{{"script_id", "s_b"},
                                      {"node_ids", Value::array({"b"})},
                                      {"section_title", "第一餐"},
                                      {"volume_title", "第一卷"},
                                      {"pages", Value::array({Value{{"subtitle_text", "灶火"}}})}},
                                Value{{"script_id", "s_c"},
                                      {"node_ids", Value::array({"c"})},
                                      {"pages", Value::array({Value{{"subtitle_text", "岔路"}}})}}})}};
}

// A start on day 1 at node a with nothing read, chosen or owned. There is no `npc_affections` or
// `village_attitude` here; a person without an entry counts from 0, so a change of 2 for `vuz`
// gives 2. Each call returns a new record that a test may patch freely.
Value base_state() {
  return Value{{"day", 1},
               {"calendar_clock", Value{{"absolute_day", 1}, {"shichen", 0}}},
               {"current_node_id", "a"},
               {"story_cursor", 0},
               {"story_flags", Value::object()},
               {"inventory", Value::object()},
               {"market", Value{{"silver_wen", 0}}},
               {"action_log", Value::array()},
               {"read_story_script_ids", Value::array()},
               {"read_story_node_ids", Value::array()},
               {"skipped_story_script_ids", Value::array()},
               {"skipped_story_node_ids", Value::array()},
               {"story_chronicle_entries", Value::array()},
               {"pending_story_summary", Value::object()},
               {"selected_story_choice_id", ""},
               {"story_branch_choices", Value::object()},
               {"side_story_state", Value::object()}};
}

// The asset data is empty, so a node without a picture of its own shows the fallback image with
// this engine.
StoryEventNodeEngine make_engine() {
  return StoryEventNodeEngine(fixture_nodes(), Value::object(), fixture_scripts());
}

// A hub whose only module is the engine, so effects go through the real appliers.
struct StoryHub {
  // The hub takes over both the module and the starting state. A test that wants a different state
  // midway starts a second hub from a changed copy, as the soap bar check does.
  std::unique_ptr<tv::GameDataCenter> hub;
  explicit StoryHub(Value state) {
    tv::GameModules modules;
    modules.story =
        std::make_unique<StoryEventNodeEngine>(fixture_nodes(), Value::object(), fixture_scripts());
    hub = std::make_unique<tv::GameDataCenter>(std::move(modules), std::move(state));
  }
  Value run(Value command) { return hub->dispatch(command); }
  // This is a reference into the hub, so it shows the state after the latest command. Tests that
  // compare before and after copy it into a `Value` first; with a reference, both sides would be
  // the new state.
  const Value& state() const { return hub->state(); }
};

// --- Current node, successors, conditions -------------------------------------------------

TEST(StoryEventNodeEngine, CurrentNodePrefersThePendingMainlineStory) {
  // A pending id counts in the phases `story_pending` and `choice_active`, where the first id of
  // the list is used. In the other rows the engine goes by `current_node_id` and, if that id is
  // unknown, by the cursor clamped to the list: -4 becomes 0 and finds a, while 99 becomes 6 and
  // finds the text entry, hence no node.
  const StoryEventNodeEngine engine = make_engine();
  struct Row {
    const char* name;
    Value patch;
    std::string node;
    int64_t cursor;
  } rows[] = {
      {"pending story",
       Value{{"mainline_flow",
              Value{{"phase", "story_pending"}, {"pending_story_ids", Value::array({"b", "c"})}}}},
       "b", 1},
      {"choice phase",
       Value{
           {"mainline_flow", Value{{"phase", "choice_active"}, {"pending_story_ids", Value::array({"c"})}}}},
       "c", 2},
      {"task phase ignores pending",
       Value{{"mainline_flow", Value{{"phase", "task_active"}, {"pending_story_ids", Value::array({"b"})}}}},
       "a", 0},
      {"unknown pending id",
       Value{
           {"mainline_flow", Value{{"phase", "story_pending"}, {"pending_story_ids", Value::array({"zz"})}}}},
       "a", 0},
      {"flow not a record", Value{{"mainline_flow", "story_pending"}}, "a", 0},
      {"unknown node id, cursor past the end", Value{{"current_node_id", "lost"}, {"story_cursor", 99}}, "",
       6},
      {"unknown node id, negative cursor", Value{{"current_node_id", "lost"}, {"story_cursor", -4}}, "a", 0},
      {"unknown node id, cursor 3", Value{{"current_node_id", "lost"}, {"story_cursor", 3}}, "d", 3},
  };
  for (const auto& row : rows) {
    Value state = base_state();
    state.update(row.patch);
    EXPECT_EQ(engine.current_node(state).value("id", ""), row.node) << row.name;
    EXPECT_EQ(engine.current_cursor(state), row.cursor) << row.name;
  }
  // The last entry is not a record: the clamped cursor lands on nothing.
  Value state = base_state();
  state["current_node_id"] = "lost";
  // Index 5 is f, the last real record. Its unmet flag doesn't matter here: conditions gate the
  // step to a node, not the lookup of the current one.
  state["story_cursor"] = 5;
  EXPECT_EQ(engine.current_node(state)["id"], "f");
}

TEST(StoryEventNodeEngine, SuccessorFollowsNextListsAndChoices) {
  const StoryEventNodeEngine engine = make_engine();
  // A state with nothing but the id is enough for this lookup. The record then goes to
  // `successor_of` together with its position, 2.
  const Value c = engine.current_node(Value{{"current_node_id", "c"}});
  struct Row {
    const char* name;
    Value patch;
    std::string expected;
  } rows[] = {
      {"selected choice picks its option", Value{{"selected_story_choice_id", "go_e"}}, "e"},
      {"choice recorded for the script wins",
       Value{{"selected_story_choice_id", "other"}, {"story_branch_choices", Value{{"s_c", "go_e"}}}}, "e"},
      {"gated option without its flag falls back", Value::object(), "d"},
      {"gated option with its flag", Value{{"story_flags", Value{{"wall_built", true}}}}, "f"},
  };
  // A taken choice leads to its option, and the choice stored for script `s_c` outranks the last
  // one selected, so `other` is ignored in favour of `go_e`. With no choice, an option record
  // whose target's condition holds beats the plain id: the flag turns d into f even though d is
  // listed first.
  for (const auto& row : rows) {
    Value state = base_state();
    state["current_node_id"] = "c";
    state.update(row.patch);
    EXPECT_EQ(engine.successor_of(state, c, 2).value("id", ""), row.expected) << row.name;
  }
  // Without `next` the successor is the next node in list order; none past the end.
  EXPECT_EQ(engine.successor_of(base_state(), Value{{"id", "a"}}, 0)["id"], "b");
  // Index 6 is the last position, so nothing follows. The answer is an empty value and not the
  // same node again.
  EXPECT_TRUE(engine.successor_of(base_state(), Value{{"id", "x"}}, 6).empty());
  // The fallback is the first known option, even an unknown text entry is skipped.
  const Value odd{{"id", "odd"}, {"next", Value::array({"ghost", Value{{"node_id", "f"}}, "d"})}};
  // f comes back although its flag is unset, because the fallback asks whether the id is known and
  // not whether the conditions hold. Holding the story there is left to `next_story_result`.
  EXPECT_EQ(engine.successor_of(base_state(), odd, 0)["id"], "f");
  const Value text_only{{"id", "t"}, {"next", Value::array({"ghost", "d", Value{{"node_id", "ghost2"}}})}};
  EXPECT_EQ(engine.successor_of(base_state(), text_only, 0)["id"], "d");
}

TEST(StoryEventNodeEngine, NextStoryResultBlocksOnTheSuccessorsConditions) {
  const StoryEventNodeEngine engine = make_engine();
  Value state = base_state();
  state["current_node_id"] = "a";
  // a has no `next`, so the step goes by list order from 0 to 1. The result reports the step; a
  // test that wants to walk on writes `current_node_id` into the state itself.
  Value next = engine.next_story_result(state);
  EXPECT_TRUE(next["advanced"].get<bool>());
  EXPECT_EQ(next["current_node_id"], "b");
  EXPECT_EQ(next["cursor"], 1);
  // The node comes back with its display fields filled in, which is why b has a picture here
  // although the fixture gives it none.
  EXPECT_EQ(next["node"]["image"], tv::StoryAssetCatalog::FALLBACK_IMAGE);

  // Only option "f", gated: comes back as the fallback, and the result is blocked with f's texts.
  const Value gated_nodes{
      {"nodes", Value::array({Value{{"id", "g"}, {"next", Value{{"node_id", "f"}}}},
                              Value{{"id", "f"}, {"conditions", Value{{"min_day", 3}}}}})}};
  // This f has no `blocked` record, so the title expected below is the engine's own text and not
  // the node's. The `next` of g is a single record instead of a list, and it is followed like a
  // list of one.
  const StoryEventNodeEngine gated(gated_nodes, Value::object(), Value::object());
  state["current_node_id"] = "g";
  next = gated.next_story_result(state);
  EXPECT_TRUE(next["blocked"].get<bool>());
  EXPECT_FALSE(next["advanced"].get<bool>());
  EXPECT_EQ(next["node"]["title"], "还缺关键条件");
  EXPECT_EQ(next["current_node_id"], "g");
  // The day's summary asks the preview of the mainline's "story.advance" for what holds the story up.
  const Value advance = gated.preview(state, Value{{"type", "story.advance"}});
  EXPECT_FALSE(advance["available"].get<bool>());
  EXPECT_EQ(advance["story"]["node"]["title"], "还缺关键条件");
  // `day` in the state is still 1. The gate opens because `min_day` is compared with the clock's
  // `absolute_day`, and 3 meets 3.
  state["calendar_clock"]["absolute_day"] = 3;
  EXPECT_EQ(gated.next_story_result(state)["current_node_id"], "f");

  state = base_state();
  state["current_node_id"] = "d";
  next = engine.next_story_result(state);  // d -> e by list order
  EXPECT_EQ(next["current_node_id"], "e");
  state["current_node_id"] = "f";  // the last record: no successor
  next = engine.next_story_result(state);
  // Both flags are false at the end of the story. That tells the end apart from a gate, where
  // `blocked` is true and waiting can help.
  EXPECT_FALSE(next["advanced"].get<bool>());
  EXPECT_FALSE(next["blocked"].get<bool>());
  EXPECT_EQ(next["current_node_id"], "f");

  // The comparison below is exact: with no nodes the result has just three members. `cursor` and
  // `current_node_id` are absent, so a reader must not count on them.
  const StoryEventNodeEngine empty(Value::object(), Value::object(), Value::object());
  EXPECT_EQ(empty.next_story_result(state),
            (Value{{"advanced", false}, {"node", Value::object()}, {"blocked", false}}));
}

TEST(StoryEventNodeEngine, ConditionTable) {
  const StoryEventNodeEngine engine = make_engine();
  Value state = base_state();
  // q2 is done only through the flag `quest_completed_q2` and q1 only through `completed_ids`. The
  // row that asks for both shows that the two sources are combined id by id.
  state["story_flags"] = Value{{"f1", true}, {"quest_completed_q2", true}};
  state["quest_state"] = Value{{"completed_ids", Value::array({"q1"})}};
  state["unlocks"] = Value{{"u1", true}};
  state["weather"] = "drought_heat";
  state["weather_tags"] = Value::array({"a"});
  state["weather_tag"] = "b";
  state["calendar_clock"]["absolute_day"] = 5;
  state["grain_sheng"] = 2.5;
  state["inventory"] = Value{{"clean_water", 3}};
  state["village_attitude"] = -10;
  state["prestige"] = 20;
  state["npc_affections"] = Value{{"vuz", 4}};
  // The single plot is at stage 2 with a delay of 1 day. `min_growth_stage` is a lower limit and
  // `max_growth_delay_days` an upper one, so 2 and 1 pass, while a wanted stage of 3 or an allowed
  // delay of 0 fails.
  state["farm"] =
      Value{{"plots",
             Value::array({Value{
                 {"id", 1}, {"crop_id", "sweet_potato"}, {"growth_stage", 2}, {"growth_delay_days", 1}}})}};
  // Limits include their own value: day 5 meets `min_day` 5, and attitude -10 meets -10. Lists
  // differ by key: `story_flag` and `unlock` need all their ids, while `any_story_flag` and
  // `weather` are content with one. Conditions that are not a record, or a `min_resource` that is
  // not a map, put up no gate, so such data opens a node and doesn't lock it. A person without an
  // affection entry fails a need of 1.
  struct Row {
    const char* name;
    Value conditions;
    bool holds;
  } rows[] = {
      {"empty", Value::object(), true},
      {"not a record", "x", true},
      {"story_flag list", Value{{"story_flag", Value::array({"f1"})}}, true},
      {"story_flag missing", Value{{"story_flag", Value::array({"f1", "f9"})}}, false},
      {"any_story_flag", Value{{"any_story_flag", Value::array({"f9", "f1"})}}, true},
      {"any_story_flag none", Value{{"any_story_flag", "f9"}}, false},
      {"quest by list", Value{{"quest_completed", "q1"}}, true},
      {"quest by flag", Value{{"quest_completed", Value::array({"q1", "q2"})}}, true},
      {"quest missing", Value{{"quest_completed", "q3"}}, false},
      {"unlock", Value{{"unlock", "u1"}}, true},
      {"unlock missing", Value{{"unlock", Value::array({"u1", "u2"})}}, false},
      {"weather key", Value{{"weather", "drought_heat"}}, true},
      {"weather list", Value{{"weather", Value::array({"rain", "drought_heat"})}}, true},
      {"weather other", Value{{"weather", "rain"}}, false},
      {"weather tags across both keys", Value{{"weather_tag", Value::array({"a", "b"})}}, true},
      {"weather tag missing", Value{{"weather_tag", "c"}}, false},
      {"min_day met", Value{{"min_day", 5}}, true},
      {"min_day not met", Value{{"min_day", 6}}, false},
      {"min_resource", Value{{"min_resource", Value{{"grain_sheng", 2.5}}}}, true},
      {"min_resource short", Value{{"min_resource", Value{{"grain_sheng", 3}, {"labor", 0}}}}, false},
      {"min_resource not a map", Value{{"min_resource", 99}}, true},
      {"inventory_has", Value{{"inventory_has", Value{{"clean_water", 3}}}}, true},
      {"inventory_has short", Value{{"inventory_has", Value{{"clean_water", 4}}}}, false},
      {"village attitude", Value{{"min_village_attitude", -10}}, true},
      {"village attitude short", Value{{"min_village_attitude", 0}}, false},
      {"prestige", Value{{"min_prestige", 21}}, false},
      {"npc affection", Value{{"min_npc_affection", Value{{"vuz", 4}}}}, true},
      {"npc affection unknown name", Value{{"min_npc_affection", Value{{"doz", 1}}}}, false},
      {"farm plot",
       Value{{"farm_plot", Value{{"plot_id", 1}, {"min_growth_stage", 2}, {"max_growth_delay_days", 1}}}},
       true},
      {"farm plot too young", Value{{"farm_plot", Value{{"plot_id", 1}, {"min_growth_stage", 3}}}}, false},
      {"farm plot other id", Value{{"farm_plot", Value{{"plot_id", 2}}}}, false},
      {"farm any plot crop", Value{{"farm_any_plot", Value{{"crop_id", "sweet_potato"}}}}, true},
      {"farm any plot other crop", Value{{"farm_any_plot", Value{{"crop_id", "millet"}}}}, false},
      {"farm any plot delay", Value{{"farm_any_plot", Value{{"max_growth_delay_days", 0}}}}, false},
      {"all keys together", Value{{"story_flag", "f1"}, {"min_day", 2}, {"unlock", "u1"}}, true},
  };
  for (const auto& row : rows)
    EXPECT_EQ(engine.check_conditions(state, row.conditions), row.holds) << row.name;
}

// --- Read model --------------------------------------------------------------------------------

TEST(StoryEventNodeEngine, SnapshotShowsTheCurrentNodeAndItsScript) {
  const StoryEventNodeEngine engine = make_engine();
  Value state = base_state();
  state["current_node_id"] = "b";
  Value snap = engine.build_snapshot(state);
  EXPECT_EQ(snap["current_node_id"], "b");
  EXPECT_EQ(snap["cursor"], 1);
  EXPECT_EQ(snap["steps"].size(), 1u);
  EXPECT_EQ(snap["current_script"]["script_id"], "s_b");
  EXPECT_TRUE(snap["story_mode_available"].get<bool>());
  EXPECT_TRUE(snap["full_script_unread"].get<bool>());
  // f is absent because its flag is unset, and the text entry because it is no node. The rest are
  // listed in story order whether or not the player has reached them: the current node is only b.
  EXPECT_EQ(snap["available_node_ids"], Value::array({"a", "b", "c", "d", "e"}));
  // No arc is active in `base_state`, so this title belongs to the engine's default record and not
  // to the fixture.
  EXPECT_EQ(snap["side_story"]["active_arc"]["title"], "经营侧线");

  // Read by node id only: the node counts as read even though its script id was never recorded.
  state["read_story_node_ids"] = Value::array({"b"});
  snap = engine.build_snapshot(state);
  EXPECT_FALSE(snap["full_script_unread"].get<bool>());
  EXPECT_TRUE(snap["full_script_unread_by_script"].get<bool>());

  // e carries its own `ending_type`, which wins over the one saved in the state. d has none, so
  // the saved `bad` shows through.
  state["current_node_id"] = "e";
  state["story_ending_type"] = "bad";
  EXPECT_EQ(engine.build_snapshot(state)["ending_type"], "good");
  state["current_node_id"] = "d";
  EXPECT_EQ(engine.build_snapshot(state)["ending_type"], "bad");

  const StoryEventNodeEngine empty(Value::object(), Value::object(), Value::object());
  snap = empty.build_snapshot(state);
  EXPECT_TRUE(snap["current_node"].empty());
  EXPECT_EQ(snap["steps"], Value::array());
  // The state still names node d, which this engine doesn't know. With no nodes at all the cursor
  // is 0.
  EXPECT_EQ(snap["cursor"], 0);
  EXPECT_FALSE(snap["story_mode_available"].get<bool>());
}

// --- Script reading, choices, chronicle -----------------------------------------------------

TEST(StoryEventNodeEngine, ReadAndSkipRecordScriptsSummaryAndChronicle) {
  // A node without a script is read under the id "node:" + its id.
  const StoryEventNodeEngine engine = make_engine();
  Value rolls = Value::array();
  // `settle` hands the change back under `effects`, so it can be checked here without a hub. The
  // commands below go through the hub to see the same kind of change arrive in the state's lists.
  const Value plain = engine.settle(base_state(), Value{{"type", "story.mark_script_read"}}, rolls);
  EXPECT_EQ(plain["effects"]["story_script_change"]["read_script_id"], "node:a");
  EXPECT_EQ(plain["effects"]["story_script_change"]["read_node_id"], "a");
  // A read leaves no summary for the player. Skipping a script, further down, does.
  EXPECT_FALSE(plain["effects"]["story_script_change"].contains("pending_summary"));

  Value state = base_state();
  state["current_node_id"] = "c";
  StoryHub road(state);
  // The command names neither script nor node, so the current node c supplies both: `s_c` through
  // its `script_ref`, and c itself for the node list.
  Value result = road.run(Value{{"type", "story.mark_script_read"}});
  ASSERT_TRUE(result["success"].get<bool>()) << result.dump();
  EXPECT_EQ(result["title"], "长卷已读");
  EXPECT_EQ(result["summary"]["overlay_text"], "完整剧情已读");
  EXPECT_EQ(road.state()["read_story_script_ids"], Value::array({"s_c"}));
  EXPECT_EQ(road.state()["read_story_node_ids"], Value::array({"c"}));
  EXPECT_TRUE(road.state()["pending_story_summary"].empty());

  // Another script's id finds its node by `script_ref`.
  result = road.run(Value{{"type", "story.skip_script"}, {"script_id", "s_b"}});
  ASSERT_TRUE(result["success"].get<bool>());
  EXPECT_EQ(result["title"], "已略过长卷");
  EXPECT_EQ(result["node_id"], "b");
  EXPECT_EQ(road.state()["skipped_story_script_ids"], Value::array({"s_b"}));
  EXPECT_EQ(road.state()["skipped_story_node_ids"], Value::array({"b"}));
  // A copy is needed, because the check after the later read compares with the summary as it stood
  // before that command. The body is b's own `summary_text`.
  const Value summary = road.state()["pending_story_summary"];
  EXPECT_EQ(summary["overlay_text"], "已跳过长卷，回到今日抉择");
  EXPECT_EQ(summary["body"], "吃上了。");

  // A later read keeps the skip summary, and replaces the chronicle entry of the same pair.
  road.run(Value{{"type", "story.mark_script_read"}, {"script_id", "s_b"}, {"node_id", "b"}});
  EXPECT_EQ(road.state()["pending_story_summary"], summary);
  const Value& entries = road.state()["story_chronicle_entries"];
  // Three commands give two entries: an entry is found by its script and node, so reading `s_b` at
  // b changes the status of the skipped entry in its old place. The read and skipped lists are not
  // cleaned against each other, and `s_b` ends up in both.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1]["script_id"], "s_b");
  EXPECT_EQ(entries[1]["status_text"], "已读");
  EXPECT_EQ(entries[1]["title"], "第一餐");
  EXPECT_EQ(entries[1]["volume_title"], "第一卷");
  EXPECT_EQ(road.state()["read_story_script_ids"], Value::array({"s_c", "s_b"}));
  EXPECT_EQ(road.state()["skipped_story_script_ids"], Value::array({"s_b"}));

  // A separate engine with the same fixture can build this view, since what was read lives in the
  // state and not in the engine.
  const Value chronicle = engine.build_snapshot(road.state())["chronicle"];
  ASSERT_EQ(chronicle.size(), 2u);
  EXPECT_EQ(chronicle[0]["script_id"], "s_c");
  EXPECT_EQ(chronicle[1]["status_text"], "已读");
}

TEST(StoryEventNodeEngine, NoNodeNoScriptIsRefused) {
  const StoryEventNodeEngine empty(Value::object(), Value::object(), Value::object());
  Value rolls = Value::array();
  // A refusal still gives a result with a title to show, but its `effects` are empty, so there is
  // nothing for a hub to apply.
  const Value out = empty.settle(base_state(), Value{{"type", "story.mark_script_read"}}, rolls);
  EXPECT_EQ(out["result"]["title"], "纪事缺页");
  EXPECT_TRUE(out["effects"].empty());
  EXPECT_FALSE(empty.preview(base_state(), Value{{"type", "story.skip_script"}})["available"].get<bool>());
  // A known script id still reads without nodes, and its preview offers it (it once greyed it out).
  const StoryEventNodeEngine scripts_only(Value::object(), Value::object(), fixture_scripts());
  const Value read{{"type", "story.mark_script_read"}, {"script_id", "s_c"}};
  // The script alone carries the command: `s_c` is known, and the absence of node c from the empty
  // node list is no reason to refuse.
  const Value ok = scripts_only.settle(base_state(), read, rolls);
  EXPECT_TRUE(ok["result"]["success"].get<bool>());
  EXPECT_TRUE(scripts_only.preview(base_state(), read)["available"].get<bool>());
}

TEST(StoryEventNodeEngine, BranchChoiceIsRecordedUnderTheCommandsScript) {
  StoryHub road(base_state());
  // The choice goes to two places: under its script in `story_branch_choices`, which takes
  // precedence when a successor is picked, and in `selected_story_choice_id` as the latest one
  // made. The current node is a, which has no script, so it is the command that decides the key
  // `s_c`.
  Value result =
      road.run(Value{{"type", "story.select_branch_choice"}, {"script_id", "s_c"}, {"choice_id", "go_e"}});
  ASSERT_TRUE(result["success"].get<bool>());
  EXPECT_EQ(result["title"], "抉择已记下");
  EXPECT_EQ(road.state()["story_branch_choices"], (Value{{"s_c", "go_e"}}));
  EXPECT_EQ(road.state()["selected_story_choice_id"], "go_e");

  result = road.run(Value{{"type", "story.select_branch_choice"}, {"choice_id", ""}});
  EXPECT_FALSE(result["success"].get<bool>());
  EXPECT_EQ(result["title"], "尚未选择");
  EXPECT_FALSE(road.hub->preview(Value{{"type", "story.select_branch_choice"}})["available"].get<bool>());

  // A record where the id belongs names no choice: refused, and the one made stays.
  const Value record_choice{
      {"type", "story.select_branch_choice"}, {"script_id", "s_c"}, {"choice_id", Value{{"id", "go_f"}}}};
  EXPECT_FALSE(road.hub->preview(record_choice)["available"].get<bool>());
  result = road.run(record_choice);
  EXPECT_EQ(result["title"], "尚未选择");
  EXPECT_EQ(road.state()["story_branch_choices"], (Value{{"s_c", "go_e"}}));

  // Any other choice is recorded as it is named: only a branch that names it
  // follows it.
  result = road.run(
      Value{{"type", "story.select_branch_choice"}, {"script_id", "s_c"}, {"choice_id", "go_nowhere"}});
  EXPECT_TRUE(result["success"].get<bool>());
  EXPECT_EQ(road.state()["story_branch_choices"], (Value{{"s_c", "go_nowhere"}}));
}

TEST(StoryEventNodeEngine, MonthlyChoiceSettlesItsConsequenceOnce) {
  Value state = base_state();
  // With 1000 in hand, the choice below leaves 0 silver and 2000 unpaid, together a charge of
  // 3000. It is taken as far as the silver reaches, and the rest becomes debt, so the silver
  // doesn't turn negative.
  state["market"]["silver_wen"] = 1000;
  state["village_attitude"] = -30;
  StoryHub road(state);
  // The consequence goes by the choice id: the fixture's `s_c` offers no choice of this name, and
  // it settles all the same.
  Value result = road.run(Value{
      {"type", "story.select_branch_choice"}, {"script_id", "s_c"}, {"choice_id", "month5_endure_loss"}});
  ASSERT_TRUE(result["success"].get<bool>());
  EXPECT_EQ(road.state()["market"]["silver_wen"], 0);
  EXPECT_EQ(road.state()["market"]["unpaid_silver"], 2000);
  EXPECT_TRUE(road.state()["story_flags"]["month5_scout_endure"].get<bool>());

  // The same command again. A second settling would add another 3000 and bring the debt to 5000.
  road.run(Value{
      {"type", "story.select_branch_choice"}, {"script_id", "s_c"}, {"choice_id", "month5_endure_loss"}});
  EXPECT_EQ(road.state()["market"]["silver_wen"], 0);
  EXPECT_EQ(road.state()["market"]["unpaid_silver"], 2000);

  // A row with people and attitude: both move through npc_change.
  road.run(Value{{"type", "story.select_branch_choice"}, {"choice_id", "month3_expand_guard"}});
  // 铁牛 had no affection entry, so 6 is the whole change. The attitude has gone from the -30 set
  // above to -10. The command names no script and node a has none, which doesn't keep the
  // consequence from settling.
  EXPECT_EQ(road.state()["npc_affections"]["铁牛"], 6);
  EXPECT_EQ(road.state()["village_attitude"], -10);
  EXPECT_TRUE(road.state()["story_flags"]["month3_road_guard"].get<bool>());
}

// --- Side arcs and scenes ------------------------------------------------------------------------

TEST(StoryEventNodeEngine, UnknownArcPlaysTheDefaultPopupAndRecordsNothing) {
  const StoryEventNodeEngine engine = make_engine();
  Value rolls = Value::array();
  const Value out =
      engine.settle(base_state(), Value{{"type", "story.play_side_arc"}, {"arc_id", "tea_arc"}}, rolls);
  const Value& r = out["result"];
  ASSERT_TRUE(r["success"].get<bool>());
  EXPECT_EQ(r["body"], "这段经营插曲写入沈家纪事。");
  EXPECT_EQ(r["presentation"], "popup");
  // `tea_arc` is not in the fixture, so these ids are made from the arc id: `_accept` is added for
  // the scene, and `side_` goes in front of that for the script.
  EXPECT_EQ(r["scene"]["scene_id"], "tea_arc_accept");
  EXPECT_EQ(r["cinematic_script"]["script_id"], "side_tea_arc_accept");
  // An arc the story lacks is not kept in the side-story lists (any id would grow them).
  EXPECT_FALSE(out["effects"].contains("story_side_change"));
  EXPECT_TRUE(out["effects"].contains("narration"));

  // Without an arc id there is nothing to make a default scene from, so this is refused, unlike
  // the arc above that is unknown but named.
  const Value empty = engine.settle(base_state(), Value{{"type", "story.play_side_arc"}}, rolls);
  EXPECT_EQ(empty["result"]["title"], "侧线缺页");
  EXPECT_TRUE(empty["effects"].empty());
}

TEST(StoryEventNodeEngine, SideArcLifecycle) {
  StoryHub road(base_state());
  const Value arc_cmd{{"arc_id", "soap_arc"}};
  // `extra` is laid over the shared arc id, so a caller can replace it: the last command passes an
  // empty `arc_id` to reach the refusal.
  auto cmd = [&](const char* type, Value extra = Value::object()) {
    Value c = arc_cmd;
    c["type"] = type;
    c.update(extra);
    return c;
  };
  // The section is returned by value as it stands at the moment of the call, so it has to be asked
  // for again after each command.
  auto side = [&]() { return road.state()["side_story_state"]; };

  Value r = road.run(cmd("story.play_side_arc"));
  ASSERT_TRUE(r["success"].get<bool>()) << r.dump();
  EXPECT_EQ(r["scene"]["scene_id"], "soap_accept");
  EXPECT_EQ(side()["active_arc_id"], "soap_arc");
  // Playing the arc makes it active and puts its first scene on the pending list, where it stays
  // until it is marked as read.
  EXPECT_EQ(side()["arc_states"]["soap_arc"]["pending_scene_ids"], Value::array({"soap_accept"}));

  r = road.run(cmd("story.select_side_choice",
                   Value{{"scene_id", "soap_accept"}, {"beat_id", "b1"}, {"choice_id", "try"}}));
  ASSERT_TRUE(r["success"].get<bool>());
  EXPECT_EQ(r["next_beat_id"], "b2");
  // A decision is stored under the scene id and the beat id joined by a colon. Other tests put a
  // decided beat into a state by writing this same key.
  EXPECT_EQ(side()["arc_states"]["soap_arc"]["selected_choices"]["soap_accept:b1"], "try");
  EXPECT_EQ(road.state()["npc_affections"]["vuz"], 2);
  EXPECT_EQ(road.state()["recent_milestone_gossip"][0]["speaker"], "青漪");

  // A different choice on the decided beat is refused; the same one succeeds; neither settles again.
  const Value before = road.state();
  r = road.run(cmd("story.select_side_choice",
                   Value{{"scene_id", "soap_accept"}, {"beat_id", "b1"}, {"choice_id", "later"}}));
  EXPECT_FALSE(r["success"].get<bool>());
  EXPECT_EQ(r["title"], "这项态度已经写下");
  EXPECT_EQ(r["emphasis"], Value::array({"这项态度已经写下"}));
  // The preview names the choice already written, for the panel to mark.
  const Value refused =
      road.hub->preview(cmd("story.select_side_choice",
                            Value{{"scene_id", "soap_accept"}, {"beat_id", "b1"}, {"choice_id", "later"}}));
  EXPECT_FALSE(refused["available"].get<bool>());
  EXPECT_EQ(refused["story"]["choice_id"], "try");
  EXPECT_EQ(refused["story"]["next_beat_id"], "");
  r = road.run(cmd("story.select_side_choice",
                   Value{{"scene_id", "soap_accept"}, {"beat_id", "b1"}, {"choice_id", "try"}}));
  EXPECT_TRUE(r["success"].get<bool>());
  // 2 is the value after the first `try`; settling it again would make it 4. The log length is
  // compared for the same reason, against the copy taken before the two repeats.
  EXPECT_EQ(road.state()["npc_affections"]["vuz"], 2);
  EXPECT_EQ(road.state()["side_story_state"]["arc_log"].size(), before["side_story_state"]["arc_log"].size());

  r = road.run(cmd("story.select_side_choice",
                   Value{{"scene_id", "soap_accept"}, {"beat_id", "b9"}, {"choice_id", "try"}}));
  EXPECT_EQ(r["title"], "这句话无从落笔");

  // Opening the scene again shows the decided beat.
  r = road.run(cmd("story.play_side_scene", Value{{"scene_id", "soap_accept"}}));
  EXPECT_EQ(r["scene"]["beats"][0]["selected_choice_id"], "try");
  // The accept scene names no `presentation`, so this is the default for it. The proof scene asks
  // for `popup` itself.
  EXPECT_EQ(r["presentation"], "journal_dialogue");
  // This command names the scene by its key `accept`, yet the lists hold its id `soap_accept`.
  // Marking moves the id from pending to read and clears the active scene, while the arc stays
  // active until it is completed.
  r = road.run(cmd("story.mark_side_scene_read", Value{{"scene_key", "accept"}}));
  ASSERT_TRUE(r["success"].get<bool>());
  EXPECT_EQ(side()["arc_states"]["soap_arc"]["read_scene_ids"], Value::array({"soap_accept"}));
  EXPECT_EQ(side()["arc_states"]["soap_arc"]["pending_scene_ids"], Value::array());
  EXPECT_EQ(side()["active_scene_id"], "");
  EXPECT_EQ(side()["active_arc_id"], "soap_arc");

  // Completing without the sample is refused, in preview and settle alike.
  EXPECT_FALSE(road.hub->preview(cmd("story.complete_side_arc"))["available"].get<bool>());
  r = road.run(cmd("story.complete_side_arc"));
  EXPECT_FALSE(r["success"].get<bool>());
  // The emphasised word is the arc's `required_item_name`, the name a player knows, and not the id
  // `soap_bar`.
  EXPECT_EQ(r["emphasis"], Value::array({"肥皂块"}));

  // The hub gives out its state as const, so the good is added to a copy, and a second hub goes on
  // from there with the choice and the read scene still in place.
  Value state = road.state();
  state["inventory"]["soap_bar"] = 1;
  StoryHub stocked(state);
  EXPECT_TRUE(stocked.hub->preview(cmd("story.complete_side_arc"))["available"].get<bool>());
  r = stocked.run(cmd("story.complete_side_arc"));
  ASSERT_TRUE(r["success"].get<bool>()) << r.dump();
  EXPECT_EQ(r["scene"]["scene_id"], "soap_proof");
  const Value done = stocked.state()["side_story_state"];
  // The default of 0 makes this hold whether the used-up good stays in the inventory at 0 or its
  // key is dropped.
  EXPECT_EQ(stocked.state()["inventory"].value("soap_bar", 0), 0);
  EXPECT_TRUE(stocked.state()["story_flags"]["side_arc_completed_soap_arc"].get<bool>());
  EXPECT_EQ(done["completed_arc_ids"], Value::array({"soap_arc"}));
  EXPECT_EQ(done["active_arc_id"], "");
  // Completion opens the proof scene, so a scene is pending although the arc is already in the
  // completed list and no longer active. The newest log entry stands at index 0 and is the one
  // marked as completed.
  EXPECT_EQ(done["arc_states"]["soap_arc"]["pending_scene_ids"], Value::array({"soap_proof"}));
  EXPECT_EQ(done["arc_log"][0]["completed"], true);

  const Value missing = stocked.run(cmd("story.play_side_scene", Value{{"arc_id", ""}}));
  EXPECT_EQ(missing["title"], "旁事缺页");
}

TEST(StoryEventNodeEngine, ArcLogKeepsTheNewestTwelve) {
  StoryHub road(base_state());
  // Alternately the arc's accept scene and its proof scene, told apart in the log.
  for (int i = 0; i < 14; ++i) {
    // Even turns log the accept scene and odd turns the proof scene. The last turn is i = 13, a
    // proof. With twelve entries kept, those of i = 0 and 1 have dropped off, and the oldest left
    // is i = 2, an accept.
    road.run(
        i % 2 == 0
            ? Value{{"type", "story.play_side_arc"}, {"arc_id", "soap_arc"}}
            : Value{{"type", "story.play_side_scene"}, {"arc_id", "soap_arc"}, {"scene_id", "soap_proof"}});
  }
  const Value& log = road.state()["side_story_state"]["arc_log"];
  ASSERT_EQ(log.size(), 12u);
  EXPECT_EQ(log[0]["scene_id"], "soap_proof");    // the 14th, newest first
  EXPECT_EQ(log[11]["scene_id"], "soap_accept");  // the 3rd
}

// Found by attack: any new script, node or arc id was recorded, so 40,000
// commands made a 15.7 MB save and every command slower. Ids are checked
// against the story: unknown ones are refused (in preview and settle alike)
// and the lists stay as long as the story.
TEST(StoryEventNodeEngine, UnknownIdsAreRefusedAndTheListsStayBounded) {
  StoryHub road(base_state());
  struct Row {
    const char* name;
    Value command;
    const char* title;
  };
  // Each row names an id the fixture doesn't have. `node:zz` has the form used for nodes without a
  // script, which is known only if the node is. Playing an unknown arc has no row, because it
  // succeeds with the default popup; the loop further down covers it.
  const std::vector<Row> rows = {
      {"unknown script read", Value{{"type", "story.mark_script_read"}, {"script_id", "s_zz"}}, "纪事缺页"},
      {"unknown script skipped", Value{{"type", "story.skip_script"}, {"script_id", "node:zz"}}, "纪事缺页"},
      {"unknown node read", Value{{"type", "story.mark_script_read"}, {"node_id", "zz"}}, "纪事缺页"},
      {"unknown script chosen",
       Value{{"type", "story.select_branch_choice"}, {"script_id", "s_zz"}, {"choice_id", "x"}}, "纪事缺页"},
      {"unknown arc completed", Value{{"type", "story.complete_side_arc"}, {"arc_id", "zz_arc"}}, "侧线缺页"},
      {"unknown arc scene read", Value{{"type", "story.mark_side_scene_read"}, {"arc_id", "zz_arc"}},
       "旁事缺页"},
      {"unknown arc scene played", Value{{"type", "story.play_side_scene"}, {"arc_id", "zz_arc"}},
       "旁事缺页"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_FALSE(road.hub->preview(row.command)["available"].get<bool>());
    const Value before = road.state();
    const Value result = road.run(row.command);
    EXPECT_FALSE(result["success"].get<bool>());
    EXPECT_EQ(result["title"], row.title);
    // The lists are compared one by one, so a failure names the list that changed.
    for (const char* key :
         {"read_story_script_ids", "read_story_node_ids", "skipped_story_script_ids",
          "story_chronicle_entries", "story_branch_choices", "side_story_state", "story_flags"})
      EXPECT_EQ(tv::get_value(road.state(), key), tv::get_value(before, key)) << key;
  }
  // Known ids still read, and many commands with fresh ids leave the lists as they were.
  ASSERT_TRUE(
      road.run(Value{{"type", "story.mark_script_read"}, {"script_id", "s_b"}})["success"].get<bool>());
  // This has the same form as the refused `node:zz`, but a exists and has no script, so it is a
  // valid id to read.
  ASSERT_TRUE(
      road.run(Value{{"type", "story.mark_script_read"}, {"script_id", "node:a"}})["success"].get<bool>());
  const Value settled = road.state();
  // 200 rounds of five commands make 1000 in all, each with an id the story lacks. `settled`
  // already holds the two real reads, so the lists must keep those as well as gain nothing.
  for (int i = 0; i < 200; ++i) {
    const std::string id = "fresh_" + std::to_string(i);
    road.run(Value{{"type", "story.mark_script_read"}, {"script_id", id}});
    road.run(Value{{"type", "story.skip_script"}, {"script_id", id}, {"node_id", id}});
    road.run(Value{{"type", "story.play_side_arc"}, {"arc_id", id}});
    road.run(Value{{"type", "story.complete_side_arc"}, {"arc_id", id}});
    road.run(Value{{"type", "story.mark_side_scene_read"}, {"arc_id", id}, {"scene_id", id}});
  }
  for (const char* key : {"read_story_script_ids", "read_story_node_ids", "skipped_story_script_ids",
                          "story_chronicle_entries"})
    EXPECT_EQ(tv::get_value(road.state(), key), tv::get_value(settled, key)) << key;
  EXPECT_EQ(tv::get_value(road.state(), "side_story_state"), tv::get_value(settled, "side_story_state"))
      << "only the popup of an unknown arc, nothing recorded";
}

// Only a string or a number names a script, node, arc or choice: a flag or a
// record in its place names nothing, so it is refused as a missing id rather
// than stored as a choice, and a saved side arc of that kind is no arc.
TEST(StoryEventNodeEngine, AFlagOrARecordIsNoId) {
  StoryHub road(base_state());
  struct Row {
    const char* name;
    Value command;
    const char* title;
  };
  // There is a real choice id inside this record. The rows using it therefore also show that the
  // engine doesn't search a record for an id.
  const Value record{{"choice_id", "go_e"}};
  const std::vector<Row> rows = {
      {"record as a branch choice", Value{{"type", "story.select_branch_choice"}, {"choice_id", record}},
       "尚未选择"},
      {"flag as a branch choice", Value{{"type", "story.select_branch_choice"}, {"choice_id", true}},
       "尚未选择"},
      {"flag as an arc", Value{{"type", "story.play_side_arc"}, {"arc_id", true}}, "侧线缺页"},
      {"record as an arc", Value{{"type", "story.complete_side_arc"}, {"arc_id", record}}, "侧线缺页"},
      {"flag as a side choice",
       Value{{"type", "story.select_side_choice"},
             {"arc_id", "soap_arc"},
             {"beat_id", "b1"},
             {"choice_id", true}},
       "这句话无从落笔"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_FALSE(road.hub->preview(row.command)["available"].get<bool>());
    const Value before = road.state();
    const Value result = road.run(row.command);
    EXPECT_EQ(result["title"], row.title);
    for (const char* key : {"selected_story_choice_id", "story_branch_choices", "side_story_state"})
      EXPECT_EQ(tv::get_value(road.state(), key), tv::get_value(before, key)) << key;
  }
  const StoryEventNodeEngine engine = make_engine();
  const Value side =
      engine.ensure_side_story_state(Value{{"active_arc_id", true}, {"active_scene_id", record}});
  // Empty text stands for no active arc or scene in this section, so a saved flag or record is
  // turned into that and can't be taken for an id.
  EXPECT_EQ(side["active_arc_id"], "");
  EXPECT_EQ(side["active_scene_id"], "");
}

TEST(StoryEventNodeEngine, SideStateIsNormalised) {
  const StoryEventNodeEngine engine = make_engine();
  EXPECT_EQ(engine.initial_state(), engine.side_story_initial_state());
  // A number is kept as its text, so 5 becomes "5". Values of the wrong shape give way to
  // defaults: the text in `arc_log` to a list, the 3 saved for arc `a` to a whole record, and the
  // text in b's `read_scene_ids` to a list. Missing keys are filled in, as `completed_arc_ids` and
  // b's `last_scene_id` show.
  const Value fixed = engine.ensure_state_defaults(
      Value{{"active_arc_id", 5},
            {"arc_log", "x"},
            {"arc_states", Value{{"a", 3}, {"b", Value{{"read_scene_ids", "r"}}}}}},
      Value::object());
  EXPECT_EQ(fixed["active_arc_id"], "5");
  EXPECT_EQ(fixed["arc_log"], Value::array());
  EXPECT_EQ(fixed["completed_arc_ids"], Value::array());
  EXPECT_EQ(fixed["arc_states"]["a"]["pending_scene_ids"], Value::array());
  EXPECT_EQ(fixed["arc_states"]["b"]["read_scene_ids"], Value::array());
  EXPECT_EQ(fixed["arc_states"]["b"]["last_scene_id"], "");
  EXPECT_EQ(engine.ensure_side_story_state("junk"), engine.side_story_initial_state());
}

TEST(StoryEventNodeEngine, PreviewAgreesWithSettle) {
  const StoryEventNodeEngine engine = make_engine();
  Value state = base_state();
  // Beat b1 is already decided as `try`, so the commands below include both a repeat of that
  // choice and a different one on the same beat.
  state["side_story_state"] = Value{
      {"arc_states", Value{{"soap_arc", Value{{"selected_choices", Value{{"soap_accept:b1", "try"}}}}}}}};
  const Value commands = Value::array({
      Value{{"type", "story.mark_script_read"}},
      Value{{"type", "story.skip_script"}, {"script_id", "s_c"}},
      Value{{"type", "story.select_branch_choice"}, {"choice_id", "x"}},
      Value{{"type", "story.select_branch_choice"}},
      Value{{"type", "story.play_side_arc"}, {"arc_id", "soap_arc"}},
      Value{{"type", "story.play_side_arc"}},
      Value{{"type", "story.complete_side_arc"}, {"arc_id", "soap_arc"}},
      Value{{"type", "story.complete_side_arc"}, {"arc_id", "unknown_arc"}},
      Value{{"type", "story.play_side_scene"}, {"arc_id", "soap_arc"}, {"scene_id", "soap_proof"}},
      Value{{"type", "story.mark_side_scene_read"}, {"arc_id", ""}},
      Value{{"type", "story.select_side_choice"},
            {"arc_id", "soap_arc"},
            {"beat_id", "b1"},
            {"choice_id", "try"}},
      Value{{"type", "story.select_side_choice"},
            {"arc_id", "soap_arc"},
            {"beat_id", "b1"},
            {"choice_id", "later"}},
      Value{{"type", "story.select_side_choice"},
            {"arc_id", "soap_arc"},
            {
                "beat_id",
                "",
            },
            {"choice_id", "nope"}},
  });
  for (const Value& command : commands) {
    // One roll is handed in so that it can be counted afterwards. With an empty array, a command
    // that took a roll would go unnoticed by the size check.
    Value rolls = Value::array({0.5});
    const Value preview = engine.preview(state, command);
    const Value settled = engine.settle(state, command, rolls);
    // The two answers are compared with each other and not with a fixed outcome, so a further
    // command can be covered by adding it to the list alone.
    EXPECT_EQ(preview["available"].get<bool>(), settled["result"]["success"].get<bool>()) << command.dump();
    if (!settled["result"]["success"].get<bool>()) {
      EXPECT_TRUE(settled["effects"].empty()) << command.dump();
    }
    EXPECT_EQ(rolls.size(), 1u) << "no rolls are taken: " << command.dump();
  }
}

// --- The packaged chapter-1 content ----------------------------------------------------------------

Value load_packaged(const std::string& name) {
  // A file that is missing or doesn't parse gives a null value. The caller's `is_object` check
  // then stops the test before a member of it is read.
  const auto text = tv::files::read_text(std::string(TOLVASH_TEST_RES_DIR) + "/ui/gameplay/data/" + name);
  if (!text) return Value();
  auto parsed = tv::parse_json(*text);
  return parsed ? *parsed : Value();
}

TEST(StoryEventNodeEngine, PackagedContentResolvesEveryNode) {
  tv::files::set_res_root(TOLVASH_TEST_RES_DIR);
  const Value nodes = load_packaged("chapter1_story_nodes.json");
  const Value assets = load_packaged("story_scene_assets.json");
  Value scripts = load_packaged("chapter1_story_script.json");
  const Value monthly = load_packaged("chapter1_monthly_story_script.json");
  ASSERT_TRUE(nodes.is_object() && assets.is_object() && scripts.is_object() && monthly.is_object());
  // The engine takes a single script record, so the monthly scripts are appended to the chapter's
  // own before it is built.
  for (const Value& s : monthly["scripts"]) scripts["scripts"].push_back(s);

  // The counters are shared by the whole process, so they are cleared right before the engine is
  // built. Messages from the build and from the snapshot then count, and those of earlier tests do
  // not.
  tv::log::reset_counts();
  const StoryEventNodeEngine engine(nodes, assets, scripts);
  Value state = base_state();
  const Value snap = engine.build_snapshot(state);
  EXPECT_EQ(tv::log::error_count(), 0);
  EXPECT_EQ(tv::log::warning_count(), 0);
  EXPECT_EQ(snap["current_node_id"], "wake");
  EXPECT_EQ(snap["missing_script_refs"], Value::array());
  EXPECT_EQ(snap["missing_scene_asset_ids"], Value::array());
  EXPECT_EQ(snap["missing_script_scene_asset_ids"], Value::array());

  // Every node plays its own authored script and shows a packaged picture.
  for (const Value& node : nodes["nodes"]) {
    const std::string id = node["id"];
    const Value script = engine.script_catalog().script_for_node(node);
    EXPECT_EQ(script.value("content_source", ""), "authored_script") << id;
    EXPECT_FALSE(script["pages"].empty()) << id;
    for (const Value& page : script["pages"]) {
      // `rfind` with position 0 can match at the very start only, which makes this a test for the
      // prefix.
      EXPECT_EQ(page["scene_image"].get<std::string>().rfind("res://", 0), 0u) << id;
    }
    EXPECT_EQ(engine.asset_catalog().resolve_node(node)["image"].get<std::string>().rfind("res://", 0), 0u)
        << id;
  }
  // Both pictures other screens name are in the catalog.
  EXPECT_EQ(engine.asset_catalog().path_for("cg_default"),
            "res://assets/images/transparent/10_storylines/vertical/CG_000.png");
  EXPECT_EQ(engine.asset_catalog().path_for("cg_final_summary"),
            "res://assets/images/transparent/10_storylines/final.png");

  // The monthly scripts carry the choices whose consequences are fixed.
  for (const char* id :
       {"ch1_act19_month2_grain", "ch1_act20_month3_grain_road", "ch1_act21_month4_short_linan",
        "ch1_act22_month5_royal", "ch1_act23_month6_merchant"}) {
    // The script is looked up twice, by its id and then from a node record made of its first
    // `node_ids` entry, so the way from a node to its pages is covered too.
    const Value script = engine.script_for_id(id);
    ASSERT_FALSE(script.empty()) << id;
    ASSERT_TRUE(engine.script_catalog()
                    .script_for_node(Value{{"id", script["node_ids"][0]}, {"script_ref", id}})["pages"]
                    .size() > 0);
  }
  EXPECT_EQ(engine.script_for_id("ch1_act22_month5_royal")["pages"][1]["choices"][2]["choice_id"],
            "month5_endure_loss");

  // Walking the successors from "wake" visits every first-hour node in file order, ending at the chapter's
  // end.
  std::string at = "wake";
  std::vector<std::string> walked{at};
  // The limit of 40 steps ends the walk if a `next` ever leads in a circle, so the test fails its
  // checks and doesn't hang. It has to grow with the chapter if the walk gets longer than that.
  for (int guard = 0; guard < 40; ++guard) {
    state["current_node_id"] = at;
    const Value next = engine.next_story_result(state);
    if (!next["advanced"].get<bool>()) break;
    at = next["current_node_id"];
    walked.push_back(at);
  }
  EXPECT_EQ(walked.back(), "chapter1_hour_end");
  size_t first_hour = 0;
  for (const Value& node : nodes["nodes"]) {
    // Nodes of `chapter1` without `conditions` are the ones this state is expected to walk
    // through. One that is left out of the chain, or visited twice, makes the two counts differ.
    if (node.value("chapter_id", "") == "chapter1" && !node.contains("conditions")) ++first_hour;
  }
  EXPECT_EQ(walked.size(), first_hour);
  // Monthly chapters follow only in month mode.
  const Value gated = engine.next_story_result(state);
  // `state` still stands at the last node walked, because the loop writes the id before it asks
  // and then stops. `blocked` shows that more story waits behind a gate, where a plain end would
  // have both flags false.
  EXPECT_TRUE(gated["blocked"].get<bool>());
  EXPECT_EQ(gated["node"]["title"], "月度纪事未到");

  for (const char* arc : {"soap_arc", "salt_arc", "wine_arc", "herbs_for_vuz_arc"}) {
    EXPECT_TRUE(nodes["side_arcs"].contains(arc)) << arc;
  }
  tv::files::set_res_root("");
}

// The hub keeps the story overview while `overview_watch` reads the same of
// the clock, the goods and the field. Over nodes gated on each thing a
// condition reads there, every write must either leave the overview as it
// was or move the watch; a write no condition names must leave the watch.
TEST(StoryEventNodeEngine, TheOverviewStandsWhileWhatItWatchesHolds) {
  Value nodes = Value::array();
  nodes.push_back(Value{{"id", "start"}, {"title", "开头"}});
  nodes.push_back(Value{{"id", "day3"}, {"conditions", Value{{"min_day", 3}}}});
  nodes.push_back(Value{{"id", "seeds"}, {"conditions", Value{{"inventory_has", Value{{"seed_pouch", 2}}}}}});
  nodes.push_back(Value{{"id", "strong"}, {"conditions", Value{{"min_resource", Value{{"energy", 5}}}}}});
  nodes.push_back(
      Value{{"id", "sprout"},
            {"conditions", Value{{"farm_plot", Value{{"plot_id", 1}, {"min_growth_stage", 2}}}}}});
  // An option's conditions count too.
  nodes.push_back(Value{{"id", "fork"},
                        {"next", Value::array({Value{{"node_id", "start"},
                                                     {"conditions", {{"inventory_has", {{"rope", 1}}}}}}})}});
  const StoryEventNodeEngine engine(Value{{"nodes", nodes}}, Value::object(), Value::object());
  // The gates are all shut at first: day 2 of 3, one seed pouch of 2, energy 3 of 5, plot 1 at
  // stage 1 of 2, and no rope. A single write in a moving case is enough to meet one of them,
  // while the water is named by no condition.
  Value base = base_state();
  base["calendar_clock"] = Value{{"absolute_day", 2}, {"shichen", 3}};
  base["day"] = 2;
  base["energy"] = 3;
  base["inventory"] = Value{{"seed_pouch", 1}, {"rope", 0}, {"water", 4}};
  base["farm"] = Value{{"plots", Value::array({Value{{"id", 1}, {"growth_stage", 1}}})}};
  struct Case {
    const char* name;
    const char* section;
    Value value;
    bool watch_moves;
  };
  const std::vector<Case> cases = {
      {"an hour on", "calendar_clock", Value{{"absolute_day", 2}, {"shichen", 5}}, false},
      {"a new day (day3 opens)", "calendar_clock", Value{{"absolute_day", 3}, {"shichen", 0}}, true},
      {"goods no condition names", "inventory", Value{{"seed_pouch", 1}, {"rope", 0}, {"water", 9}}, false},
      {"the seeds a node asks for", "inventory", Value{{"seed_pouch", 2}, {"rope", 0}, {"water", 4}}, true},
      {"the rope an option asks for", "inventory", Value{{"seed_pouch", 1}, {"rope", 1}, {"water", 4}}, true},
      {"the strength a node asks for", "energy", Value(6), true},
      {"the plot grown", "farm", Value{{"plots", Value::array({Value{{"id", 1}, {"growth_stage", 2}}})}},
       true},
  };
  const Value seen = engine.overview_watch(base);
  const std::string overview = tv::compact_json(engine.build_snapshot(base));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Value moved = base;
    moved[c.section] = c.value;
    // The state holds the day in two places, so a clock case sets both and the state doesn't
    // contradict itself.
    if (std::string(c.section) == "calendar_clock") moved["day"] = c.value["absolute_day"];
    const bool same = engine.overview_watch_holds(seen, moved);
    EXPECT_EQ(!same, c.watch_moves);
    // The promise runs one way. If the watch holds, the overview must read the same to the letter;
    // if it has moved, the overview may or may not differ, so its text is not compared.
    if (same) {
      EXPECT_EQ(tv::compact_json(engine.build_snapshot(moved)), overview);
    }
  }
  // Without this check, the comparisons above would also pass for an overview that never changes.
  // Day 3 meets the gate of `day3`, so here the text has to differ.
  EXPECT_NE(tv::compact_json(engine.build_snapshot([&] {
              Value s = base;
              s["calendar_clock"]["absolute_day"] = 3;
              s["day"] = 3;
              return s;
            }())),
            overview)
      << "the fixture's day gate must move the overview";
}

// A view made over for another state is the view built for it: the current
// node's page and script are handed over only for a node of the same id, and
// not where two nodes share that id (the cursor reaches the first, the id the
// second).
TEST(StoryEventNodeEngine, AViewMadeOverIsTheOneBuiltForItsState) {
  Value content = fixture_nodes();
  // The second b lands at index 7, behind the text entry at 6, with another title and the script
  // `s_c`. Handing the page of one b to the other would therefore show in the text.
  content["nodes"].push_back(Value{{"id", "b"}, {"title", "又一餐"}, {"script_ref", "s_c"}});
  auto state_with = [](Value patch) {
    Value state = base_state();
    state.update(patch);
    return state;
  };
  // This entry carries its own `id` and `soap_arc` does not, so both kinds of arc record pass
  // through the view.
  content["side_arcs"]["tea_arc"] = Value{{"id", "tea_arc"}, {"title", "新茶"}, {"body", "采茶去。"}};
  const StoryEventNodeEngine engine(content, Value::object(), fixture_scripts());
  const Value pending_c{{"phase", "story_pending"}, {"pending_story_ids", Value::array({"c"})}};
  auto side = [](Value patch) {
    // All six members are written out, so the section needs no mending unless a patch spoils it,
    // and the two states of a pair differ just where their patches do.
    Value section{{"active_arc_id", ""},
                  {"active_scene_id", ""},
                  {"completed_arc_ids", Value::array()},
                  {"read_arc_ids", Value::array()},
                  {"arc_log", Value::array()},
                  {"arc_states", Value::object()}};
    section.update(patch);
    return Value{{"current_node_id", "b"}, {"side_story_state", std::move(section)}};
  };
  const Value soap_read{{"read_scene_ids", Value::array({"soap_accept"})},
                        {"pending_scene_ids", Value::array()},
                        {"selected_choices", Value::object()},
                        {"last_scene_id", "soap_accept"}};
  struct Case {
    const char* name;
    Value from;
    Value to;
  };
  // The kept view is built for `from` and then made over for `to`. Some changes are run in both
  // directions, because a member that has to appear one way has to give way again on the way back.
  const std::vector<Case> cases = {
      {"the same node, its script read since", Value{{"current_node_id", "b"}},
       Value{{"current_node_id", "b"}, {"read_story_script_ids", Value::array({"s_b"})}}},
      {"the next node", Value{{"current_node_id", "b"}}, Value{{"current_node_id", "c"}}},
      {"a story the mainline waits on", Value{{"current_node_id", "b"}},
       Value{{"current_node_id", "b"}, {"mainline_flow", pending_c}}},
      {"back to the node under the story", Value{{"current_node_id", "b"}, {"mainline_flow", pending_c}},
       Value{{"current_node_id", "b"}}},
      {"the first of two nodes of one id, by the cursor", Value{{"current_node_id", "b"}},
       Value{{"current_node_id", "lost"}, {"story_cursor", 1}}},
      {"back to the node its id finds", Value{{"current_node_id", "lost"}, {"story_cursor", 1}},
       Value{{"current_node_id", "b"}}},
      {"a node without a script", Value{{"current_node_id", "c"}}, Value{{"current_node_id", "a"}}},
      {"no node at all", Value{{"current_node_id", "b"}},
       Value{{"current_node_id", "lost"}, {"story_cursor", 6}}},
      {"a node read since", Value{{"current_node_id", "b"}},
       Value{{"current_node_id", "b"}, {"read_story_node_ids", Value::array({"b"})}}},
      {"only the day moved", Value{{"current_node_id", "b"}, {"day", 1}},
       Value{{"current_node_id", "b"}, {"day", 2}}},
      // The side arcs: the view's lifted members and its arc record.
      {"the side arcs as they were", side(Value{{"active_arc_id", "soap_arc"}}),
       side(Value{{"active_arc_id", "soap_arc"}})},
      {"an arc taken up", side(Value::object()), side(Value{{"active_arc_id", "soap_arc"}})},
      {"another arc taken up", side(Value{{"active_arc_id", "soap_arc"}}),
       side(Value{{"active_arc_id", "tea_arc"}})},
      {"an arc the catalog lacks", side(Value{{"active_arc_id", "tea_arc"}}),
       side(Value{{"active_arc_id", "ghost"}})},
      {"another arc the catalog lacks", side(Value{{"active_arc_id", "ghost"}}),
       side(Value{{"active_arc_id", "shade"}})},
      {"the arc put down", side(Value{{"active_arc_id", "ghost"}}), side(Value::object())},
      {"a scene opened", side(Value{{"active_arc_id", "soap_arc"}}),
       side(Value{{"active_arc_id", "soap_arc"}, {"active_scene_id", "soap_accept"}})},
      {"an arc read and finished", side(Value{{"active_arc_id", "soap_arc"}}),
       side(Value{{"completed_arc_ids", Value::array({"soap_arc"})},
                  {"read_arc_ids", Value::array({"soap_arc"})}})},
      {"the log grown", side(Value::object()),
       side(Value{{"arc_log", Value::array({Value{{"arc_id", "soap_arc"}}})}})},
      {"a scene read in an arc", side(Value{{"arc_states", Value{{"soap_arc", Value::object()}}}}),
       side(Value{{"arc_states", Value{{"soap_arc", soap_read}}}})},
      {"a choice made in an arc", side(Value{{"arc_states", Value{{"soap_arc", soap_read}}}}),
       side(Value{{"arc_states", Value{{"soap_arc",
                                        [&] {
                                          // The choice is added to a copy, because `soap_read` is
                                          // const and also serves as the `from` side of this pair.
                                          Value arc = soap_read;
                                          arc["selected_choices"]["soap_accept:b1"] = "try";
                                          return arc;
                                        }()}}}})},
      {"a section the defaults mend", side(Value::object()),
       side(Value{{"active_arc_id", 5}, {"arc_log", "x"}, {"arc_states", Value{{"soap_arc", 3}}}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Value to = state_with(c.to);
    const std::string fresh = tv::compact_json(engine.build_snapshot(to));
    // `kept` starts as the view of the old state, is changed in place and must come out as the
    // same text as `fresh`. Comparing the text takes in the whole view, not just the members a
    // case is about.
    Value kept = engine.build_snapshot(state_with(c.from));
    engine.remake_story_snapshot(kept, to);
    EXPECT_EQ(tv::compact_json(kept), fresh);
  }
  // A kept value that is no view of this engine is built afresh.
  for (Value kept : {Value(), Value::object(), Value{{"current_node_id", "b"}}}) {
    // The three values are a null, an empty record and a record with nothing but the right node
    // id. The last one shows that a matching id is not enough to pass for a view.
    engine.remake_story_snapshot(kept, state_with(Value{{"current_node_id", "b"}}));
    EXPECT_EQ(tv::compact_json(kept),
              tv::compact_json(engine.build_snapshot(state_with(Value{{"current_node_id", "b"}}))));
  }
  // A side view that lifts the section as it lies, where the defaults would
  // mend it, or shows another arc's record under the active id, is made again.
  const Value raw =
      side(Value{{"active_arc_id", "soap_arc"},
                 {"arc_states", Value{{"soap_arc", Value{{"read_scene_ids", Value::array()}}}}}});
  const Value tea = side(Value{{"active_arc_id", "tea_arc"}});
  const Value ghost = side(Value{{"active_arc_id", "ghost"}});
  // Each entry spoils a view that was built for the very state it is then remade for. Since the
  // state is unchanged, code that trusted a kept view on that ground alone would leave the damage
  // in place.
  struct Damage {
    const char* name;
    Value state;
    std::function<void(Value&)> damage;
  };
  // In the first case the saved arc state has just `read_scene_ids`; a built view shows it with
  // its other members filled in, and the damage puts the bare one back. The cases on `ghost` spoil
  // the default record, since the catalog has no entry to compare that arc with.
  const std::vector<Damage> damaged = {
      {"an arc state unmended", raw,
       [&](Value& view) { view["side_story"]["arc_states"] = raw["side_story_state"]["arc_states"]; }},
      {"another arc's record", tea,
       [&](Value& view) { view["side_story"]["active_arc"] = content["side_arcs"]["soap_arc"]; }},
      {"the catalog's record edited", tea,
       [](Value& view) { view["side_story"]["active_arc"]["title"] = "旧茶"; }},
      {"an entry's record without its id", side(Value{{"active_arc_id", "soap_arc"}}),
       [&](Value& view) { view["side_story"]["active_arc"] = content["side_arcs"]["soap_arc"]; }},
      {"an entry's record under another id", side(Value{{"active_arc_id", "soap_arc"}}),
       [](Value& view) { view["side_story"]["active_arc"]["id"] = "tea_arc"; }},
      {"the default record under another id", ghost,
       [](Value& view) { view["side_story"]["active_arc"]["id"] = "shade"; }},
      {"the default record's text edited", ghost,
       [](Value& view) { view["side_story"]["active_arc"]["body"] = "别的话。"; }},
      {"a member more", ghost, [](Value& view) { view["side_story"]["extra"] = 1; }},
      {"the members out of order", ghost,
       [](Value& view) {
         // The copy has the same values under the same keys, so a check that goes by key alone
         // would find nothing wrong with it.
         Value reordered = Value::object();
         for (const char* key : {"active_scene_id", "active_arc_id", "completed_arc_ids", "read_arc_ids",
                                 "arc_log", "arc_states", "active_arc"})
           reordered[key] = view["side_story"][key];
         view["side_story"] = std::move(reordered);
       }},
      {"a read list of another state", side(Value::object()),
       [](Value& view) { view["read_story_node_ids"] = Value::array({"a"}); }},
  };
  for (const Damage& d : damaged) {
    SCOPED_TRACE(d.name);
    const Value to = state_with(d.state);
    Value kept = engine.build_snapshot(to);
    d.damage(kept);
    engine.remake_story_snapshot(kept, to);
    EXPECT_EQ(tv::compact_json(kept), tv::compact_json(engine.build_snapshot(to)));
  }
}

}  // namespace
