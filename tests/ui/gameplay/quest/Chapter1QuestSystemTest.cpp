// The quest module through a small hub stand-in: settle/observe/reconcile
// effects are applied the way the hub applies them (flags, quest_state,
// rewards), so rewards paid twice or lost show up in the state.

#include "ui/gameplay/quest/Chapter1QuestSystem.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace tv {
namespace {

// Drives the quest module with JSON tables and states, then checks the rebuilt quest section or
// the effects it hands back. The fixture keeps one state from step to step: settle answers quest
// commands, observe_command follows commands of other modules, and reconcile_state catches up with
// no command at all. Their effects have to be written into the state by apply_effects before the
// next step can build on them. Tests outside the fixture bring their own small tables and store
// the section by hand. The last ones cover table validation, reward lines and how the call to
// action is chosen.
Value J(const char* text) { return *parse_json(text); }

// Shared table. The steps of "plant" form a chain through after_objective (till, sow, grown),
// "wall" waits both for "plant" and for day 3, "herbs" runs out after day 5, and "hidden" cannot
// open before "wall" is done. Many expectations below spell out these ids, titles and amounts, so
// a change here has to be carried over to them.
const char* QUESTS = R"({"revision":4,"quests":[
  {"id":"plant","title":"种薯","description":"种下第一垄薯。","objectives":[
     {"id":"till","type":"command_success","command_type":"farm.apply_tool","match":{"tool_id":"till"}},
     {"id":"sow","type":"command_success","command_type":"farm.plant_crop","after_objective":"till"},
     {"id":"grown","type":"farm_plot_state","match":{"crop_id":"yam"},"match_command_plot":true,"after_objective":"sow"}],
   "completion_flags":["field_ready"],"unlocks":["farm"],"resource_change":{"qingyi_relation":2},
   "cta":{"action_id":"farm_go"},"cta_by_objective":{"sow":{"action_id":"farm_sow"}}},
  {"id":"wall","title":"垒墙","requires":["plant"],"scope":"village","active_when":{"min_day":3},
   "objectives":[{"type":"command_success","command_type":"manor.upgrade"}],"resource_change":{"qingyi_relation":3}},
  {"id":"eggs","type":"side","title":"鸡蛋","description":"攒两枚鸡蛋。",
   "objectives":[{"type":"inventory_at_least","item_id":"egg","amount":2}],
   "currency_change":{"silver_wen":100},"inventory_ensure_min":{"salt":2}},
  {"id":"herbs","type":"side","title":"采药","description":"上山采药。","expires_day":5,
   "objectives":[{"type":"story_flag","flag":"herbs"}]},
  {"id":"hidden","type":"side","title":"后话","requires":["wall"],"objectives":[]}
]})";

// Applies effects the way the hub does for the keys this module sends.
void apply_effects(Value& state, const Value& effects) {
  // Flags are set to true rather than counted, so a repeated flag leaves no trace here; a reward
  // paid twice shows in the added amounts below instead.
  for (const Value& f : array_ref(effects, "set_flag"))
    ensure_dict(state, "story_flags")[as_string(f)] = true;
  // The section is replaced whole, not merged: whatever the module leaves out of quest_state is
  // gone from the state afterwards.
  if (const Value* s = find(effects, "quest_state")) state["quest_state"] = *s;
  // Amounts are added to top-level keys of the state, a missing key counting as 0. Adding is what
  // exposes a double payment: qingyi_relation would read 4 instead of 2 if "plant" paid twice.
  for (const char* key : {"resource_change", "currency_change"}) {
    const Value& rec = dict_ref(effects, key);
    for (auto it = rec.begin(); it != rec.end(); ++it)
      state[it.key()] = add_numbers(get_value(state, it.key(), 0), it.value());
  }
  // A minimum lifts a stock and does not add to it. With salt at 2, an absent salt becomes 2 and a
  // stock of 7 stays 7.
  const Value& mins = dict_ref(effects, "inventory_ensure_min");
  for (auto it = mins.begin(); it != mins.end(); ++it) {
    // Fetched inside the loop so that effects without minimums do not create an empty inventory in
    // the state.
    Value& inv = ensure_dict(state, "inventory");
    inv[it.key()] = std::max(get_int(inv, it.key()), as_int(it.value()));
  }
  // Appended with no check for duplicates, so an unlock sent twice would stand twice in the list.
  for (const Value& u : array_ref(effects, "unlock")) ensure_array(state, "unlocks").push_back(u);
}

// Holds one module and one state that the test steps change in turn. GoogleTest builds a new
// fixture for each test, so nothing carries over from one test to another.
class QuestFixture : public ::testing::Test {
 protected:
  // The story starts on day 1 with "plant" as the mainline quest, a beat playing and an empty plot
  // 3 selected. The quest section is built last because it is derived from the rest of the state.
  QuestFixture() : quests(J(QUESTS), J(R"({"nodes":[]})")) {
    state = J(
        R"({"calendar_clock":{"absolute_day":1},"mainline_flow":{"active_quest_id":"plant","active_beat_id":"b1"},
                  "farm":{"selected_plot_id":3,"plots":[{"id":3,"crop_id":""}]},"inventory":{}})");
    state["quest_state"] = quests.ensure_state_defaults(state);
  }
  // Runs a quest command through settle, applies its effects and returns the result alone. Since
  // the effects are already in the state on return, a following qs() shows the outcome.
  Value dispatch(const Value& command) {
    Value rolls = Value::array();
    const Value out = quests.settle(state, command, rolls);
    apply_effects(state, get_dict(out, "effects"));
    return get_dict(out, "result");
  }
  // A successful command of another module: its state change, then the observers.
  Value observe(const Value& command, const std::function<void(Value&)>& change = nullptr) {
    // The copy has to be taken before the change runs, because the module is given both the state
    // before the command and the state after it.
    const Value before = state;
    if (change) change(state);
    const Value followup =
        quests.observe_command(before, state, command, J(R"({"success":true,"title":"好"})"));
    // Applied even when the caller drops the return value, so a bare observe call still moves the
    // state on.
    apply_effects(state, followup);
    return followup;
  }
  // Refers into the state instead of copying, so each call shows the section as the last applied
  // effects left it.
  const Value& qs() { return state["quest_state"]; }

  Chapter1QuestSystem quests;
  Value state;
};

// Walks "plant" from 0/3 to done: one refused step, the till, then a planting that settles the
// last two steps together. After that the reward has to stay at 2 through every further pass.
TEST_F(QuestFixture, MainQuestCompletesByCommandEvidenceAndPaysOnce) {
  EXPECT_EQ(get_string(qs(), "active_main_id"), "plant");
  // Three objectives, none done yet, hence 0/3.
  EXPECT_EQ(get_string(qs()["active_main"], "progress_text"), "0/3");
  // The open step is "till", which has no entry in cta_by_objective, so the quest's own cta is
  // used. Once "sow" opens, its entry takes over and the action becomes farm_sow.
  EXPECT_EQ(get_string(qs()["active_main"]["cta"], "action_id"), "farm_go");
  // Sowing before tilling does not count.
  observe(J(R"({"type":"farm.plant_crop"})"));
  // "sow" names "till" as its predecessor and "till" is still open, so the planting leaves no
  // completion behind to be picked up later.
  EXPECT_FALSE(get_bool(qs()["objective_states"]["plant"]["sow"], "completed"));
  observe(J(R"({"type":"farm.apply_tool","tool_id":"till"})"));
  EXPECT_TRUE(get_bool(qs()["objective_states"]["plant"]["till"], "completed"));
  EXPECT_EQ(get_string(qs()["active_main"]["cta"], "action_id"), "farm_sow");
  // Planting on the selected plot: evidence, plot objective and completion in one pass.
  const Value followup = observe(J(R"({"type":"farm.plant_crop","crop_id":"yam"})"),
                                 [](Value& s) { s["farm"]["plots"][0]["crop_id"] = "yam"; });
  // The command names no plot; the 3 comes from the farm's selected_plot_id. The "grown" step has
  // match_command_plot, so it needs this recorded plot to know which bed must hold the yam.
  EXPECT_EQ(get_int(qs()["objective_states"]["plant"]["sow"]["evidence"], "affected_plot_id"), 3);
  ASSERT_EQ(array_ref(followup, "quest_progress").size(), 1u);
  EXPECT_EQ(get_string(followup["quest_progress"][0], "title"), "种薯");
  // Order matters in this comparison: the flag derived from the quest id comes first, then the
  // completion_flags of the table.
  EXPECT_EQ(followup["set_flag"], J(R"(["quest_completed_plant","field_ready"])"));
  EXPECT_EQ(followup["unlock"], J(R"(["farm"])"));
  EXPECT_EQ(get_int(state, "qingyi_relation"), 2);
  EXPECT_TRUE(quests.is_completed(state, "plant"));
  // Paid once: reconcile and a further command leave rewards alone.
  EXPECT_TRUE(quests.reconcile_state(state).empty());
  observe(J(R"({"type":"farm.apply_tool","tool_id":"till"})"));
  apply_effects(state, quests.reconcile_state(state));
  EXPECT_EQ(get_int(state, "qingyi_relation"), 2);
  // The rebuilt section keeps the quest completed with every objective done.
  const Value again = quests.ensure_state_defaults(state);
  EXPECT_EQ(again["completed_ids"], J(R"(["plant"])"));
  EXPECT_TRUE(get_bool(again["objective_states"]["plant"]["grown"], "completed"));
}

// Evidence for a quest counts from the moment its gate opens. The upgrade on day 1 earns a notice
// and no progress, and the same command has to be repeated on day 3.
TEST_F(QuestFixture, GatedQuestBanksNothingBeforeItOpensAndSaysSo) {
  observe(J(R"({"type":"farm.apply_tool","tool_id":"till"})"));
  // Completes "plant", which "wall" requires. That leaves min_day 3 as the one condition still
  // unmet, so the gate's reason below speaks of the day.
  observe(J(R"({"type":"farm.plant_crop"})"), [](Value& s) { s["farm"]["plots"][0]["crop_id"] = "yam"; });
  ASSERT_TRUE(quests.is_completed(state, "plant"));
  // The mainline is moved on by hand; finishing a quest does not do that in this setup.
  state["mainline_flow"]["active_quest_id"] = "wall";
  EXPECT_EQ(quests.quest_activation_gate(state, "wall"), J(R"({"met":false,"reason":"第 3 日开启"})"));
  const Value early = observe(J(R"({"type":"manor.upgrade"})"));
  EXPECT_EQ(get_string(early, "quest_gate_notice"),
            "「垒墙」第 3 日开启——这一步今日先不算数，任务开启后再做一次才能计入。");
  state["calendar_clock"]["absolute_day"] = 3;
  EXPECT_TRUE(quests.reconcile_state(state).empty());  // the early command was not banked
  const Value done = observe(J(R"({"type":"manor.upgrade"})"));
  // 2 from "plant" and 3 from "wall" make 5. A total of 8 would mean that the early upgrade had
  // been paid as well.
  EXPECT_EQ(get_int(state, "qingyi_relation"), 5);
  EXPECT_EQ(get_string(done["quest_progress"][0], "scope"), "village");
}

// Follows side quests through accepting, tracking, untracking and completion. Accepting and
// tracking are separate facts: dropping the tracker leaves both quests accepted.
TEST_F(QuestFixture, SideQuestAcceptTrackAndCompleteByReconcile) {
  // "hidden" is missing because it requires "wall". On the first build nothing has been marked as
  // seen, so the new list equals the available one.
  EXPECT_EQ(qs()["available_side_ids"], J(R"(["eggs","herbs"])"));
  EXPECT_EQ(qs()["new_available_side_ids"], J(R"(["eggs","herbs"])"));
  Value r = dispatch(J(R"({"type":"quest.accept_side","quest_id":"eggs"})"));
  EXPECT_TRUE(get_bool(r, "success"));
  EXPECT_EQ(get_string(r, "body"), "鸡蛋已经写进当前纪事，下一步会直指真实经营页面。");
  EXPECT_EQ(r["emphasis"], J(R"(["鸡蛋"])"));
  // Nothing was tracked yet, so accepting "eggs" tracks it too. Accepting "herbs" next does not
  // take the place; that needs an explicit track command.
  EXPECT_EQ(get_string(qs(), "tracked_side_id"), "eggs");
  dispatch(J(R"({"type":"quest.accept_side","quest_id":"herbs"})"));
  EXPECT_EQ(get_string(qs(), "tracked_side_id"), "eggs");  // the first stays tracked
  r = dispatch(J(R"({"type":"quest.track_side","quest_id":"herbs"})"));
  EXPECT_EQ(get_string(r, "body"), "采药会与主线同时显示在首页。");
  EXPECT_EQ(get_string(qs()["tracked_side"], "id"), "herbs");
  r = dispatch(J(R"({"type":"quest.untrack_side"})"));
  EXPECT_EQ(get_string(r, "title"), "已取消追踪");
  EXPECT_EQ(get_string(qs(), "tracked_side_id"), "");
  EXPECT_EQ(qs()["accepted_side_ids"], J(R"(["eggs","herbs"])"));

  // The stock is changed with no command reported, so it is left to reconcile to notice that the
  // two eggs are there.
  state["inventory"]["egg"] = 2;
  const Value done = quests.reconcile_state(state);
  apply_effects(state, done);
  EXPECT_EQ(get_int(state, "silver_wen"), 100);
  // The inventory held no salt, so the minimum of 2 creates it.
  EXPECT_EQ(get_int(state["inventory"], "salt"), 2);
  EXPECT_EQ(qs()["accepted_side_ids"], J(R"(["herbs"])"));
  // Taking the eggs away again must neither reopen the quest nor pay it a second time: completion
  // is a recorded fact, not a condition read anew on each pass.
  state["inventory"]["egg"] = 0;
  EXPECT_TRUE(quests.reconcile_state(state).empty());
  EXPECT_EQ(get_int(state, "silver_wen"), 100);
}

// A refusal has one shape for all rows: no effects, a blocked result with title and body, and a
// preview giving the same two texts. The player thus reads the same reason before and after
// trying.
TEST_F(QuestFixture, RefusedCommands) {
  struct Row {
    const char* name;
    const char* command;
    const char* title;
    const char* body;
  };
  // The refusal body depends on the case. Tracking an unaccepted quest shows that quest's
  // description, an id that is no side quest gets a fixed text, and "hidden" yields an empty body
  // as it has no description. A main quest id is answered just like an unknown one.
  const Row rows[] = {
      {"untrack with nothing tracked", R"({"type":"quest.untrack_side"})", "暂不追踪",
       "支线仍会保留在纪事中。"},
      {"track before accepting", R"({"type":"quest.track_side","quest_id":"eggs"})", "支线尚未接取",
       "攒两枚鸡蛋。"},
      {"accept unknown", R"({"type":"quest.accept_side","quest_id":"nope"})", "支线无从查起",
       "这条支线没有写进当前纪事。"},
      {"accept a main quest", R"({"type":"quest.accept_side","quest_id":"plant"})", "支线无从查起",
       "这条支线没有写进当前纪事。"},
      {"accept hidden", R"({"type":"quest.accept_side","quest_id":"hidden"})", "暂不能接取", ""},
  };
  for (const auto& row : rows) {
    const Value before = state;
    Value rolls = Value::array();
    const Value out = quests.settle(state, J(row.command), rolls);
    EXPECT_TRUE(out["effects"].empty()) << row.name;
    EXPECT_FALSE(get_bool(out["result"], "success")) << row.name;
    EXPECT_TRUE(get_bool(out["result"], "blocked")) << row.name;
    EXPECT_EQ(get_string(out["result"], "title"), row.title) << row.name;
    EXPECT_EQ(get_string(out["result"], "body"), row.body) << row.name;
    EXPECT_EQ(out["result"]["emphasis"], J(R"(["支线"])")) << row.name;
    const Value preview = quests.preview(state, J(row.command));
    // The whole record is compared, so a further key in the preview, such as the emphasis that the
    // settled result carries, would fail here.
    EXPECT_EQ(preview,
              (Value{{"available", false}, {"blocked", true}, {"title", row.title}, {"body", row.body}}))
        << row.name;
  }
  // A type with no row is not a quest command: the hub never hands it over.
  EXPECT_FALSE(quests.can_handle("quest.nothing"));
}

// expires_day is the last day on which the quest still counts. With 5 in the table, "herbs" is
// active on day 5 and failed on day 6.
TEST_F(QuestFixture, SideQuestExpiresAfterItsDay) {
  dispatch(J(R"({"type":"quest.accept_side","quest_id":"herbs"})"));
  dispatch(J(R"({"type":"quest.track_side","quest_id":"herbs"})"));
  state["calendar_clock"]["absolute_day"] = 5;
  EXPECT_EQ(quests.ensure_state_defaults(state)["active_side_ids"], J(R"(["herbs"])"));
  state["calendar_clock"]["absolute_day"] = 6;
  // Built but not stored yet, so the state still holds the section from before the expiry. The
  // reconcile checks below rely on that difference.
  const Value s = quests.ensure_state_defaults(state);
  EXPECT_EQ(s["failed_side_ids"], J(R"(["herbs"])"));
  EXPECT_EQ(s["accepted_side_ids"], J(R"([])"));
  // A failed quest is not offered again, which leaves "eggs" alone on the list.
  EXPECT_EQ(s["available_side_ids"], J(R"(["eggs"])"));
  EXPECT_EQ(get_string(s, "tracked_side_id"), "");

  // The day's reconcile records the expiry, as a reload would; once recorded, nothing more.
  EXPECT_FALSE(quests.reconcile_state(state).empty());
  apply_effects(state, quests.reconcile_state(state));
  EXPECT_EQ(qs()["failed_side_ids"], J(R"(["herbs"])"));
  // Reconcile has to record exactly the section that a plain rebuild gave for day 6, so both ways
  // lead to one state.
  EXPECT_EQ(qs(), s);
  EXPECT_TRUE(quests.reconcile_state(state).empty());
}

// Marking as seen empties the new list alone; the ids move to the seen list, which keeps them from
// showing as new at the next rebuild.
TEST_F(QuestFixture, MarkSeenClearsTheNewBadge) {
  dispatch(J(R"({"type":"quest.mark_available_seen"})"));
  EXPECT_EQ(qs()["new_available_side_ids"], J(R"([])"));
  EXPECT_EQ(qs()["seen_available_side_ids"], J(R"(["eggs","herbs"])"));
}

TEST_F(QuestFixture, ActionLogReplayCountsSuccessfulUnblockedEntries) {
  // Two entries that must not count: one succeeded but is blocked, the other failed. Both name the
  // right tool, so success and blocked are what rule them out.
  state["action_log"] = J(R"([{"type":"farm.apply_tool","tool_id":"till","success":true,"blocked":true},
                             {"type":"farm.apply_tool","tool_id":"till","success":false}])");
  EXPECT_FALSE(
      get_bool(quests.ensure_state_defaults(state)["objective_states"]["plant"]["till"], "completed"));
  // Needs no observe call: rebuilding the section reads the log in the state and finds the
  // evidence there.
  state["action_log"].push_back(
      J(R"({"type":"farm.apply_tool","tool_id":"till","success":true,"blocked":false})"));
  EXPECT_TRUE(
      get_bool(quests.ensure_state_defaults(state)["objective_states"]["plant"]["till"], "completed"));
}

// Each replayed entry meets the objectives as the entries before it left them:
// a step the state already holds opens once its predecessor is written, so
// the next entry can count for the step after it.
TEST(Chapter1QuestSystemTest, ActionLogReplayReadsEachEntryAfterTheOnesBefore) {
  // The middle step asks for a flag that is lit from the start, yet it may not open before "fetch"
  // is done. "cook" therefore hangs on the flag step being completed between two log entries.
  const Chapter1QuestSystem quests(J(R"({"revision":4,"quests":[{"id":"chain","objectives":[
      {"id":"fetch","type":"command_success","command_type":"survival.fetch"},
      {"id":"flag","type":"story_flag","flag":"lit","after_objective":"fetch"},
      {"id":"cook","type":"command_success","command_type":"cooking.cook","after_objective":"flag"}]}]})"),
                                   J(R"({"nodes":[]})"));
  // In the second row the cooking comes before the fetching, when its step is still closed, and
  // nothing later makes up for it. The third row puts two unrelated entries in front, which must
  // not disturb the steps that follow.
  const struct {
    const char* log;
    bool cooked;
  } rows[] = {
      {R"([{"type":"survival.fetch","success":true},{"type":"cooking.cook","success":true}])", true},
      {R"([{"type":"cooking.cook","success":true},{"type":"survival.fetch","success":true}])", false},
      {R"([{"type":"story.advance","success":true},{"type":"story.advance","success":true},
           {"type":"survival.fetch","success":true},{"type":"cooking.cook","success":true}])",
       true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.log);
    Value state = J(R"({"calendar_clock":{"absolute_day":1},"story_flags":{"lit":true},
                        "mainline_flow":{"active_quest_id":"chain","active_beat_id":"b"}})");
    state["action_log"] = J(row.log);
    const Value states = quests.ensure_state_defaults(state)["objective_states"]["chain"];
    // Holds in every row, as each log has a successful fetch somewhere and the flag is lit
    // throughout.
    EXPECT_TRUE(get_bool(states["flag"], "completed"));
    EXPECT_EQ(get_bool(states["cook"], "completed"), row.cooked);
    if (row.cooked) {
      // The evidence has to name the entry that met the step, not just any entry of the log.
      EXPECT_EQ(get_string(states["cook"]["evidence"], "command_type"), "cooking.cook");
    }
  }
}

// A replay passes over the entries no open step asks for; the steps it asks
// for follow what the entries before wrote (a step opened by evidence, by a
// rebuild, a step taking any command), whatever lies between.
TEST(Chapter1QuestSystemTest, ActionLogReplayFindsTheEntryAStepOpenedLaterAsksFor) {
  // One quest and one log per row. Step ids are single letters so that the completed ones can be
  // joined into a short string: "afb" means that all three steps were done.
  struct Row {
    const char* name;
    const char* objectives;
    const char* log;
    const char* completed;  // the step ids the replay completes, in objective order
  };
  // Each log puts entries of type x.other between those that matter, or in front of them. In the
  // second row "a" completes, the lit flag lets "f" complete, and that opens "b" for the x.b at
  // the end. In the fourth row x.b comes before x.a and is lost, leaving "a".
  const Row rows[] = {
      {"a step opened by the evidence before it",
       R"([{"id":"a","type":"command_success","command_type":"x.a"},
           {"id":"b","type":"command_success","command_type":"x.b","after_objective":"a"}])",
       R"([{"type":"x.a","success":true},{"type":"x.other","success":true},{"type":"x.b","success":true}])",
       "ab"},
      {"a step opened by a rebuild after the evidence",
       R"([{"id":"a","type":"command_success","command_type":"x.a"},
           {"id":"f","type":"story_flag","flag":"lit","after_objective":"a"},
           {"id":"b","type":"command_success","command_type":"x.b","after_objective":"f"}])",
       R"([{"type":"x.a","success":true},{"type":"x.other","success":true},{"type":"x.other","success":true},
           {"type":"x.b","success":true}])",
       "afb"},
      {"a step asking for no command type takes any",
       R"([{"id":"a","type":"command_success","command_type":"x.a"},
           {"id":"b","type":"command_success","after_objective":"a"}])",
       R"([{"type":"x.a","success":true},{"type":"x.other","success":true},{"type":"x.other","success":true}])",
       "ab"},
      {"an entry before its step opens does not count",
       R"([{"id":"a","type":"command_success","command_type":"x.a"},
           {"id":"b","type":"command_success","command_type":"x.b","after_objective":"a"}])",
       R"([{"type":"x.b","success":true},{"type":"x.other","success":true},{"type":"x.a","success":true}])",
       "a"},
      {"a failed entry asked for does not count",
       R"([{"id":"a","type":"command_success","command_type":"x.a"}])",
       R"([{"type":"x.other","success":true},{"type":"x.a","success":false}])", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The table is put together from parsed pieces so that a row needs to state its objectives and
    // nothing else.
    Value quest = J(R"({"id":"chain"})");
    quest["objectives"] = J(row.objectives);
    Value table = J(R"({"revision":4})");
    table["quests"] = Value::array();
    table["quests"].push_back(quest);
    const Chapter1QuestSystem quests(table, J(R"({"nodes":[]})"));
    Value state = J(R"({"calendar_clock":{"absolute_day":1},"story_flags":{"lit":true},
                        "mainline_flow":{"active_quest_id":"chain","active_beat_id":"b"}})");
    state["action_log"] = J(row.log);
    const Value states = quests.ensure_state_defaults(state)["objective_states"]["chain"];
    std::string completed;
    // Goes by the objectives of the table and not by the keys of the states, so the letters come
    // out in objective order.
    for (const Value& o : quest["objectives"]) {
      const std::string id = get_string(o, "id");
      if (get_bool(states[id], "completed")) completed += id;
    }
    EXPECT_EQ(completed, row.completed);
  }
}

// An active beat with no quest named leaves the home slot empty. With no mainline data at all the
// slot goes to the first open main quest, here "plant", which sets no scope and is taken as a home
// quest.
TEST_F(QuestFixture, WithoutABeatTheFirstOpenMainQuestIsTheHomeQuest) {
  state["mainline_flow"] = J(R"({"active_quest_id":"","active_beat_id":"b"})");
  EXPECT_TRUE(quests.ensure_state_defaults(state)["active_home"].empty());
  state["mainline_flow"] = Value::object();
  const Value s = quests.ensure_state_defaults(state);
  EXPECT_EQ(get_string(s["active_home"], "id"), "plant");
  // The action ids follow the same choice: "till" is the open step of "plant", so the quest's
  // general farm_go is offered.
  EXPECT_EQ(quests.objective_action_ids_for_state(state), J(R"(["farm_go"])"));
}

// Without a mainline quest the active objective (home before village, none while a
// beat plays) is the quest a command completes at once; others only bank evidence.
TEST(Chapter1QuestSystemTest, CommandCompletesTheActiveObjectiveWhenTheMainlineNamesNone) {
  // The village quest stands first in the table on purpose: "h" being chosen shows that scope
  // decides before table order. The quest ids equal the first letter of their command types, which
  // the check on banked evidence uses.
  const Chapter1QuestSystem quests(J(R"({"revision":4,"quests":[
    {"id":"v","title":"村事","scope":"village","objectives":[{"id":"o","type":"command_success","command_type":"v.do"}]},
    {"id":"h","title":"家事","scope":"home","objectives":[{"id":"o","type":"command_success","command_type":"h.do"}]}
  ]})"),
                                   J(R"({"nodes":[]})"));
  struct Case {
    const char* name;
    const char* flow;
    const char* command;
    const char* completed;  // "" when the pass completes nothing
  };
  // Only the quest that is active may complete in the pass. For v.do with an empty flow that is
  // "h", so "v" keeps its evidence without completing; naming "v" as the mainline quest turns the
  // same command into a completion.
  const Case cases[] = {
      {"home quest first", R"({})", R"({"type":"h.do"})", "h"},
      {"village quest is not active while home is open", R"({})", R"({"type":"v.do"})", ""},
      {"a beat leaves no active objective", R"({"active_beat_id":"b"})", R"({"type":"h.do"})", ""},
      {"the mainline's own quest", R"({"active_quest_id":"v"})", R"({"type":"v.do"})", "v"},
  };
  for (const Case& c : cases) {
    Value state = J(R"({"calendar_clock":{"absolute_day":1}})");
    state["mainline_flow"] = J(c.flow);
    state["quest_state"] = quests.ensure_state_defaults(state);
    const Value command = J(c.command);
    // The same state serves as before and after, so the command itself is the only thing that can
    // meet an objective.
    const Value followup = quests.observe_command(state, state, command, J(R"({"success":true})"));
    const Value& progress = array_ref(followup, "quest_progress");
    if (std::string(c.completed).empty()) {
      EXPECT_TRUE(progress.empty()) << c.name;
      // The evidence is banked all the same.
      const std::string id = get_string(command, "type").substr(0, 1);
      EXPECT_TRUE(get_bool(followup["quest_state"]["objective_states"][id]["o"], "completed")) << c.name;
    } else {
      ASSERT_EQ(progress.size(), 1u) << c.name;
      EXPECT_EQ(get_string(progress[0], "id"), c.completed) << c.name;
    }
  }
}

// The active objective is the first entry the rebuilt section shows: the main
// quest, else the home or village one, else the tracked side quest.
TEST_F(QuestFixture, ActiveObjectiveIsTheSectionsFirstShownEntry) {
  // The first accepted side quest becomes the tracked one, which gives the cases below something
  // to fall back on while a beat plays.
  dispatch(J(R"({"type":"quest.accept_side","quest_id":"eggs"})"));
  observe(J(R"({"type":"farm.apply_tool","tool_id":"till"})"));
  struct Case {
    const char* name;
    const char* flow;
    const char* id;
  };
  // The last case names a quest that is not in the table. It fills no main slot, and with the beat
  // playing the home slot is empty too, so the tracked "eggs" is shown.
  const Case cases[] = {
      {"main quest with progress", R"({"active_quest_id":"plant","active_beat_id":"b1"})", "plant"},
      {"first open main quest", R"({})", "plant"},
      {"beat playing: the tracked side quest", R"({"active_beat_id":"b1"})", "eggs"},
      {"unknown main quest during a beat", R"({"active_quest_id":"nope","active_beat_id":"b1"})", "eggs"},
  };
  for (const Case& c : cases) {
    state["mainline_flow"] = J(c.flow);
    const Value section = quests.build_snapshot(state);
    Value shown = Value::object();
    // The order of these keys is the order of precedence; the first slot that is not empty wins.
    for (const char* key : {"active_main", "active_home", "active_village", "tracked_side"}) {
      if (!section[key].empty()) {
        shown = section[key];
        break;
      }
    }
    const Value objective = quests.active_objective_for_state(state);
    EXPECT_EQ(get_string(objective, "id"), c.id) << c.name;
    EXPECT_EQ(canonical_json(objective), canonical_json(shown)) << c.name;
    // Read off the section a snapshot holds: the same answers, nothing rebuilt.
    EXPECT_EQ(canonical_json(Chapter1QuestSystem::active_objective_in(section)), canonical_json(objective))
        << c.name;
    EXPECT_EQ(Chapter1QuestSystem::objective_action_ids_in(section),
              quests.objective_action_ids_for_state(state))
        << c.name;
  }
  // Nothing shown: no beat-free main quest open and nothing tracked.
  dispatch(J(R"({"type":"quest.untrack_side"})"));
  state["mainline_flow"] = J(R"({"active_beat_id":"b1"})");
  // "eggs" is still accepted here, but being accepted is not enough to be shown; it would have to
  // be tracked.
  EXPECT_TRUE(quests.active_objective_for_state(state).empty());
  EXPECT_TRUE(Chapter1QuestSystem::active_objective_in(quests.build_snapshot(state)).empty());
  EXPECT_TRUE(Chapter1QuestSystem::objective_action_ids_in(quests.build_snapshot(state)).empty());
}

// One command completes the mainline's quest and then an accepted side quest;
// their rewards merge into one set of effects.
TEST(Chapter1QuestSystemTest, TwoCompletionsInOnePassMergeRewards) {
  // The two quests share their reward keys so that each way of merging shows: amounts are summed,
  // minimums take the larger, nested records are joined.
  const Chapter1QuestSystem quests(J(R"({"quests":[
    {"id":"m","title":"主","objectives":[{"type":"command_success","command_type":"x.go"}],
     "resource_change":{"energy":2},"inventory_ensure_min":{"salt":2},"farm_change":{"a":{"b":1}}},
    {"id":"s","type":"side","title":"支","objectives":[{"type":"inventory_at_least","item_id":"egg"}],
     "resource_change":{"energy":3},"inventory_ensure_min":{"salt":5},"farm_change":{"a":{"c":2}}}]})"),
                                   Value::object());
  Value state = J(R"({"mainline_flow":{"active_quest_id":"m"},"inventory":{}})");
  state["quest_state"] = quests.ensure_state_defaults(state);
  Value rolls = Value::array();
  // Only the section is taken from the effects and stored, which is enough for "s" to count as
  // accepted in the pass below.
  state["quest_state"] = quests.settle(state, J(R"({"type":"quest.accept_side","quest_id":"s"})"),
                                       rolls)["effects"]["quest_state"];
  // The objective of "s" gives no amount, and a single egg satisfies it. The egg is added after
  // accepting, so "s" is left for the observed pass to complete.
  state["inventory"]["egg"] = 1;
  const Value effects =
      quests.observe_command(state, state, J(R"({"type":"x.go"})"), J(R"({"success":true})"));
  ASSERT_EQ(array_ref(effects, "quest_progress").size(), 2u);
  // 2 + 3 gives 5 for energy, while salt takes the larger of 2 and 5. Adding the minimums would
  // wrongly ask for 7.
  EXPECT_EQ(effects["resource_change"], J(R"({"energy":5})"));
  EXPECT_EQ(effects["inventory_ensure_min"], J(R"({"salt":5})"));
  EXPECT_EQ(effects["farm_change"], J(R"({"a":{"b":1,"c":2}})"));
  // The ids stand in the order of completion, the mainline's quest before the side quest.
  EXPECT_EQ(effects["quest_state"]["completed_ids"], J(R"(["m","s"])"));
  EXPECT_TRUE(effects["quest_state"]["accepted_side_ids"].empty());
  // A failed command is not observed.
  EXPECT_TRUE(
      quests.observe_command(state, state, J(R"({"type":"x.go"})"), J(R"({"success":false})")).empty());
}

// A chain whose objectives already hold completes one link per reconcile call,
// each paying its own flag once.
// One module reads one stored objective table after another: each pass gives
// what a module that never saw the others gives (nothing of an earlier table
// is read for a later one).
TEST(Chapter1QuestSystemTest, EachStoredObjectiveTableIsReadAsItIs) {
  // This module lives through all the tables, while the one it is compared with is built anew for
  // each. Anything it remembered from an earlier table would make the two answers differ.
  const Chapter1QuestSystem kept(J(QUESTS), J(R"({"nodes":[]})"));
  Value state = J(
      R"({"calendar_clock":{"absolute_day":1},"mainline_flow":{"active_quest_id":"plant","active_beat_id":"b1"},
          "farm":{"selected_plot_id":3,"plots":[{"id":3,"crop_id":""}]},"inventory":{}})");
  state["quest_state"] = kept.ensure_state_defaults(state);
  const Value none = Value::object();
  const Value tilled = J(R"({"plant":{"till":{"type":"command_success","completed":true}}})");
  const Value sown = J(R"({"plant":{"till":{"type":"command_success","completed":true},
                                     "sow":{"type":"command_success","met":true}}})");
  // A key that is not a quest id of the table, to be read in between like the others.
  const Value old_key = J(R"({"plant.0":{"type":"command_success","completed":true}})");
  // The order is chosen to catch stale reading: the same table twice running, a return to the
  // empty one, and "tilled" once more at the end after two different tables.
  const Value tables[] = {none, tilled, tilled, none, sown, old_key, tilled};
  // No objective in the shared table asks for this command, so what is compared comes from the
  // stored tables and the state.
  const Value command = J(R"({"type":"market.buy"})");
  const Value result = J(R"({"success":true,"title":"好"})");
  for (size_t i = 0; i < std::size(tables); ++i) {
    SCOPED_TRACE(i);
    Value read = state;
    read["quest_state"]["objective_states"] = tables[i];
    const Chapter1QuestSystem fresh(J(QUESTS), J(R"({"nodes":[]})"));
    // Compared as text, which takes in every key of the answer and not just a few chosen ones.
    EXPECT_EQ(compact_json(kept.observe_command(read, read, command, result)),
              compact_json(fresh.observe_command(read, read, command, result)));
  }
}

// A stored table is read by quest id whatever order its members come in: each
// quest gets its own states, as it would from the table put in file order.
TEST(Chapter1QuestSystemTest, EachQuestReadsItsOwnStatesWhateverTheTablesOrder) {
  const Chapter1QuestSystem quests(J(QUESTS), J(R"({"nodes":[]})"));
  Value state = J(
      R"({"calendar_clock":{"absolute_day":3},"mainline_flow":{"active_quest_id":"plant","active_beat_id":"b1"},
          "farm":{"selected_plot_id":3,"plots":[{"id":3,"crop_id":""}]},"inventory":{}})");
  state["quest_state"] = quests.ensure_state_defaults(state);
  const char* plant = R"({"till":{"type":"command_success","completed":true}})";
  // The objective of "wall" has no id of its own, so its state is stored under its type and its
  // position, command_success_0.
  const char* wall = R"({"command_success_0":{"type":"command_success","completed":true}})";
  struct Case {
    const char* name;
    std::string stored;
    std::string as_if;  // the same states in file order
  };
  const std::string in_order = std::string(R"({"plant":)") + plant + R"(,"wall":)" + wall + "}";
  // Each case pairs a stored table with one that must read alike. An unknown quest id is passed
  // over, and a quest whose entry is a number instead of a record is treated as if it were left
  // out.
  const Case cases[] = {
      {"in file order", in_order, in_order},
      {"reversed", std::string(R"({"wall":)") + wall + R"(,"plant":)" + plant + "}", in_order},
      {"a stranger first",
       std::string(R"({"gone":)") + plant + R"(,"plant":)" + plant + R"(,"wall":)" + wall + "}", in_order},
      {"a quest left out", std::string(R"({"wall":)") + wall + "}", std::string(R"({"wall":)") + wall + "}"},
      {"a quest's states not a record", std::string(R"({"plant":5,"wall":)") + wall + "}",
       std::string(R"({"wall":)") + wall + "}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Value read = state, expected = state;
    read["quest_state"]["objective_states"] = *parse_json(c.stored);
    expected["quest_state"]["objective_states"] = *parse_json(c.as_if);
    const Value built = quests.ensure_state_defaults(read);
    EXPECT_EQ(compact_json(built["objective_states"]),
              compact_json(quests.ensure_state_defaults(expected)["objective_states"]));
    // Ties the comparison to a known fact: "till" is done exactly when the expected table mentions
    // it. Without this, two equally empty results would pass.
    EXPECT_TRUE(get_bool(built["objective_states"]["plant"]["till"], "completed") ==
                (std::string(c.as_if).find("till") != std::string::npos));
  }
}

// Both flags hold from the start, so one pass could in principle finish "a" and "b" together. Each
// call is expected to complete one link and leave the next to the following call.
TEST(Chapter1QuestSystemTest, ReconcileCompletesOneLinkPerCall) {
  const Chapter1QuestSystem quests(J(R"({"quests":[
    {"id":"a","objectives":[{"type":"story_flag","flag":"go"}],"completion_flags":["a_done"]},
    {"id":"b","requires":["a"],"objectives":[{"type":"story_flag","flag":"go"}]}]})"),
                                   Value::object());
  Value state = J(R"({"story_flags":{"go":true}})");
  state["quest_state"] = quests.ensure_state_defaults(state);
  const Value first = quests.reconcile_state(state);
  EXPECT_EQ(first["set_flag"], J(R"(["quest_completed_a","a_done"])"));
  // Just the section is stored; a_done and quest_completed_a are not set as story flags. "b"
  // therefore opens because of what the section records about "a".
  state["quest_state"] = first["quest_state"];
  const Value second = quests.reconcile_state(state);
  EXPECT_EQ(second["set_flag"], J(R"(["quest_completed_b"])"));
  state["quest_state"] = second["quest_state"];
  EXPECT_TRUE(quests.reconcile_state(state).empty());
}

TEST(Chapter1QuestSystemTest, SchemaMessages) {
  // A config with one mistake of each kind. Entries that are no objects are reported and passed
  // over, so the checks go on to the ones after them. The objective type "x" draws no message; it
  // is the field names that are checked here.
  const auto messages = Chapter1QuestSystem::validate_config(J(
      R"({"revision":4,"extra":1,"quests":[3,{"id":"a","bogus":1,"objectives":[2,{"type":"x","weird":0}]},{"nope":1}]})"));
  // Messages come in reading order: the root first, then quest by quest, a quest's own fields
  // before its objectives. A quest without an id is named by its position, as in quests[2].
  const std::vector<std::string> expected = {"unknown root field 'extra'",
                                             "quests[0] must be an object",
                                             "quest 'a' has unknown field 'bogus'",
                                             "quest 'a' objective[0] must be an object",
                                             "quest 'a' objective[1] has unknown field 'weird'",
                                             "quest 'quests[2]' has unknown field 'nope'"};
  EXPECT_EQ(messages, expected);
}

TEST(Chapter1QuestSystemTest, RewardPreview) {
  // Each changed amount becomes one line with its label and a plus sign, currency before npc
  // changes. The unlock adds no line here.
  EXPECT_EQ(Chapter1QuestSystem::reward_preview(
                J(R"({"currency_change":{"silver_wen":5},"npc_change":{"village_attitude":2,"vuz":1},
            "unlocks":["farm"]})")),
            J(R"(["银钱 +5","村望 +2","青漪认可 +1"])"));
  // A written rewards_preview takes the place of the derived lines and comes back with all four of
  // its entries.
  EXPECT_EQ(
      Chapter1QuestSystem::reward_preview(J(R"({"rewards_preview":["a","b","c","d"],"unlocks":["farm"]})")),
      J(R"(["a","b","c","d"])"));
}

// Runs the real data file through the validator and checks what that does not: that every
// objective type is one the evaluator lists.
TEST(Chapter1QuestSystemTest, PackagedQuestTableIsCleanAndUsesKnownTypes) {
  std::ifstream in(std::string(TOLVASH_TEST_RES_DIR) + "/ui/gameplay/data/chapter1_quests.json");
  std::stringstream text;
  text << in.rdbuf();
  const auto data = parse_json(text.str());
  // Has to be an ASSERT, as everything after it dereferences the parsed value.
  ASSERT_TRUE(data.has_value());
  EXPECT_TRUE(Chapter1QuestSystem::validate_config(*data).empty());
  const auto& types = QuestObjectiveEvaluator::objective_types();
  for (const Value& q : array_ref(*data, "quests")) {
    for (const Value& o : array_ref(q, "objectives")) {
      EXPECT_NE(std::find(types.begin(), types.end(), get_string(o, "type")), types.end())
          << get_string(q, "id");
    }
  }
  // An empty record is enough for the second table, and an empty state must be workable too: the
  // section then points to the first quest of a new game.
  const Chapter1QuestSystem quests(*data, Value::object());
  const Value s = quests.ensure_state_defaults(Value::object());
  EXPECT_EQ(get_string(s["active_home"], "id"), "find_roots");
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

// A crop objective's way on: the field while something there brings the crop
// in, the night once it only has to grow.
TEST(Chapter1QuestSystemTest, ACropThatOnlyHasToGrowPointsAtTheNight) {
  // The while_ entries are partial records laid over the base. while_sown and while_ripe carry a
  // title alone, so the action stays farm_plant; while_growing brings its own action and sends the
  // player to rest.
  Chapter1QuestSystem quests(J(R"({"revision":1,"quests":[{"id":"tomato","title":"番茄","objectives":[
      {"id":"picked","type":"crop_harvested_count_at_least","crop_id":"tomato","count":1}],
      "cta_by_objective":{"picked":{"action_id":"farm_plant","title":"去种",
        "while_sown":{"title":"去点露"},"while_ripe":{"title":"去收"},
        "while_growing":{"action_id":"rest","title":"先歇一夜"}}}}]})"),
                             J(R"({"nodes":[]})"));
  struct Case {
    const char* name;
    const char* plots;
    const char* xinhuo;
    const char* action;
    const char* title;
  };
  // Plots of another crop do not count, as the radish row shows. A ripe bed wins over one still
  // growing. A growing bed leads to the field if the bottle is activated and holds at least one
  // drop, otherwise to the night.
  const Case cases[] = {
      {"nothing sown yet", R"([{"id":1,"crop_id":""}])", R"({"activated":true,"dew_current":0})",
       "farm_plant", "去种"},
      {"growing, dew spent", R"([{"id":1,"crop_id":"tomato"}])", R"({"activated":true,"dew_current":0})",
       "rest", "先歇一夜"},
      // In the ground already: the field still, but not to sow it again.
      {"growing, a drop left", R"([{"id":1,"crop_id":"tomato"}])", R"({"activated":true,"dew_current":1})",
       "farm_plant", "去点露"},
      {"growing, no bottle yet", R"([{"id":1,"crop_id":"tomato"}])", R"({"activated":false})", "rest",
       "先歇一夜"},
      {"one bed ripe", R"([{"id":1,"crop_id":"tomato"},{"id":2,"crop_id":"tomato","harvest_ready":true}])",
       R"({"activated":true,"dew_current":0})", "farm_plant", "去收"},
      {"another crop grows", R"([{"id":1,"crop_id":"radish"}])", R"({"activated":true,"dew_current":0})",
       "farm_plant", "去种"},
  };
  for (const Case& c : cases) {
    Value state = J(R"({"calendar_clock":{"absolute_day":1},"mainline_flow":{"active_quest_id":"tomato"}})");
    state["farm"] = Value{{"plots", J(c.plots)}};
    state["xinhuo"] = J(c.xinhuo);
    state["quest_state"] = quests.ensure_state_defaults(state);
    const Value cta = dict_ref(quests.active_objective_for_state(state), "cta");
    EXPECT_EQ(get_string(cta, "action_id"), c.action) << c.name;
    EXPECT_EQ(get_string(cta, "title"), c.title) << c.name;
    // The variants are material for the choice and must not travel on with the chosen record.
    EXPECT_FALSE(cta.contains("while_growing")) << c.name;
    EXPECT_FALSE(cta.contains("while_sown") || cta.contains("while_ripe")) << c.name;
  }
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

// A step short of what it uses leads to the first thing missing, in order.
TEST(Chapter1QuestSystemTest, AStepShortOfItsSuppliesLeadsToTheFirstMissing) {
  // The while_short list is tried from the top and the first entry with an unmet need decides. If
  // all needs are met, the base action "cook" stays.
  Chapter1QuestSystem quests(J(R"({"revision":1,"quests":[{"id":"stew","title":"炖菜","objectives":[
      {"id":"cooked","type":"cooking_recipe_completed","recipe_id":"tomato_stew","count":1}],
      "cta_by_objective":{"cooked":{"action_id":"cook","while_short":[
        {"needs":{"fuel":1},"action_id":"buy_fuel"},
        {"needs":{"dirty_water":1,"tomato":1},"action_id":"fetch"}]}}}]})"),
                             J(R"({"nodes":[]})"));
  struct Case {
    const char* inventory;
    const char* action;
    // Defaults to an empty record so that only the row with a dish under way has to spell it out.
    const char* cooking = "{}";
  };
  // With {"fuel":0} both entries are short, and buy_fuel wins by standing first. With fuel 3 and a
  // tomato the first entry is met, but there is no dirty_water, so the second one applies. An item
  // absent from the inventory counts as none.
  const Case cases[] = {
      {R"({"fuel":1,"dirty_water":1,"tomato":2})", "cook"},
      {R"({"dirty_water":1,"tomato":1})", "buy_fuel"},
      {R"({"fuel":0})", "buy_fuel"},
      {R"({"fuel":3,"tomato":1})", "fetch"},
      // The stove has taken its fuel: the dish under way is not short of it.
      {R"({"fuel":0,"dirty_water":1,"tomato":1})", "cook",
       R"({"active_session":{"recipe_id":"tomato_stew"}})"},
  };
  for (const Case& c : cases) {
    Value state = J(R"({"calendar_clock":{"absolute_day":1},"mainline_flow":{"active_quest_id":"stew"}})");
    state["inventory"] = J(c.inventory);
    state["cooking"] = J(c.cooking);
    state["quest_state"] = quests.ensure_state_defaults(state);
    const Value cta = dict_ref(quests.active_objective_for_state(state), "cta");
    EXPECT_EQ(get_string(cta, "action_id"), c.action) << c.inventory;
    EXPECT_FALSE(cta.contains("while_short") || cta.contains("needs")) << c.inventory;
  }
}

// The whole call to action as it goes out, its keys in order: a short step's
// pick stands for the record (less its needs) unless it holds nothing else,
// and the bed's words go over it, a word it lacks added at the end.
TEST(Chapter1QuestSystemTest, ACallToActionGoesOutAsItsChosenWordsLessWhatChoseThem) {
  // The first while_short entry holds nothing but its needs, so choosing it leaves the base record
  // in place. The second one has an action and a while_ripe of its own and replaces the base
  // altogether.
  Chapter1QuestSystem quests(J(R"({"revision":1,"quests":[{"id":"yam","title":"山药","objectives":[
      {"id":"picked","type":"crop_harvested_count_at_least","crop_id":"yam","count":1}],
      "cta_by_objective":{"picked":{"title":"去种","while_short":[{"needs":{"egg":1}},
        {"needs":{"fuel":1},"action_id":"buy","while_ripe":{"note":"先收"}}],
        "action_id":"farm_plant","while_ripe":{"title":"去收"},"while_sown":{"title":"去点露"}}}}]})"),
                             J(R"({"nodes":[]})"));
  struct Case {
    const char* name;
    const char* inventory;
    const char* plots;
    const char* cta;
  };
  // Short of fuel and ripe gives the buy action plus its note; the base title is not carried over.
  // Short of fuel and merely sown gives the action alone, because that entry has no while_sown and
  // the one in the base no longer applies.
  const Case cases[] = {
      {"nothing short, nothing sown", R"({"egg":1,"fuel":1})", R"([{"id":1,"crop_id":""}])",
       R"({"title":"去种","action_id":"farm_plant"})"},
      {"nothing short, ripe", R"({"egg":1,"fuel":1})", R"([{"id":1,"crop_id":"yam","harvest_ready":true}])",
       R"({"title":"去收","action_id":"farm_plant"})"},
      {"short of what a bare pick needs, sown", R"({"egg":0,"fuel":1})", R"([{"id":1,"crop_id":"yam"}])",
       R"({"title":"去点露","action_id":"farm_plant"})"},
      {"short of fuel, ripe", R"({"egg":1,"fuel":0})", R"([{"id":1,"crop_id":"yam","harvest_ready":true}])",
       R"({"action_id":"buy","note":"先收"})"},
      {"short of fuel, sown", R"({"egg":1,"fuel":0})", R"([{"id":1,"crop_id":"yam"}])",
       R"({"action_id":"buy"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One drop of dew is left throughout, so a bed that is sown but not ripe takes the while_sown
    // words.
    Value state = J(R"({"calendar_clock":{"absolute_day":1},"mainline_flow":{"active_quest_id":"yam"},
                        "xinhuo":{"activated":true,"dew_current":1}})");
    state["inventory"] = J(c.inventory);
    state["farm"] = Value{{"plots", J(c.plots)}};
    state["quest_state"] = quests.ensure_state_defaults(state);
    // Both sides are compared as dumped text, so the order of the keys is checked along with their
    // values.
    EXPECT_EQ(dict_ref(quests.active_objective_for_state(state), "cta").dump(), J(c.cta).dump());
  }
}

}  // namespace
}  // namespace tv
