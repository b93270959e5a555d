// Stage resolution, the stale-command guard, the story cursor repair and the
// objective action ids of the home action director.

#include "ui/gameplay/action/Chapter1ActionDirector.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace tv {
namespace {

// Dereferences the parse result without a check, so it suits only literals known to be valid JSON.
// Text that comes from disk goes through read_data, which tests the result first.
Value J(const char* text) { return *parse_json(text); }

// Loads a shipped data file whole and parses it. Text that does not parse yields an empty object,
// so a caller gets a Value either way and has to notice lost content through its own expectations.
Value read_data(const std::string& name) {
  std::ifstream in(std::string(TOLVASH_TEST_RES_DIR) + "/ui/gameplay/data/" + name);
  std::stringstream ss;
  ss << in.rdbuf();
  const auto v = parse_json(ss.str());
  return v ? *v : Value::object();
}

// Three usable records, then a bare string and a record with an empty id that loading must get
// through. The built-in raid stage lists handle_active_raid, which has no record here, so a
// stage's action list is not filtered against this table.
const char* ACTIONS = R"({"actions":[
  {"id":"rest_conserve","title":"歇息"},{"id":"daily_water_plan","title":"挑水"},
  {"id":"daily_food_plan","title":"挖根"},"not a record",{"id":""}]})";

// Stages stand out of priority order on purpose of the lookups: 1, 20, 30, 25, 99. "low" has no
// active_when and so catches whatever the others miss, while "beat_stage" has the top priority but
// needs a node no test visits, so it is reached through beat_a. Node positions count from zero:
// wake 0, roots 1, meal 2, water 3, field 4. The progress rule with an empty flag must prove
// nothing, or repairs would run on to field.
const char* STAGES = R"({"revision":3,
  "story_node_order":["wake","roots","meal","water","field"],
  "irreversible_progress":[{"flag":"first_water_secured","min_node_id":"water"},
                           {"flag":"roots_done","min_node_id":"roots"},{"flag":"","min_node_id":"field"}],
  "stages":[
    {"id":"low","priority":1,"source":"story","actions":["daily_food_plan"]},
    {"id":"water_story","priority":20,"source":"story","active_when":{"story_node_ids":["water"]},
     "actions":["daily_water_plan","rest_conserve"]},
    {"id":"longform_day3","priority":30,"source":"longform",
     "active_when":{"first_hour_complete":true,"day_min":3,"day_max":3},"actions":["daily_water_plan"]},
    {"id":"flagged","priority":25,"source":"mine","active_when":{"story_flag_present":["a","b"],
     "story_flag_absent":"c"},"actions":[]},
    {"id":"beat_stage","priority":99,"source":"story","active_when":{"story_node_ids":["nowhere"]},
     "actions":["daily_food_plan"]}]})";

// beat_a borrows the id "beat_stage", which the stage file also uses with different actions, so a
// test can tell which record was found. beat_b has no stage_id and no objective actions, which
// exercises both fallbacks. The trailing 7 is not a record and must be tolerated.
const char* BEATS = R"({"beats":[
  {"id":"beat_a","stage_id":"beat_stage","action_set":["daily_water_plan","rest_conserve"],
   "objective_action_ids":["daily_water_plan"]},
  {"id":"beat_b","action_set":["daily_food_plan"],"objective_action_ids":[]}, 7]})";

// GoogleTest builds a new fixture object for each TEST_F, so the tests share no director. No quest
// system is attached here, so these results come from the state and the three tables alone.
class DirectorTest : public ::testing::Test {
 protected:
  Chapter1ActionDirector director{J(ACTIONS), J(STAGES), J(BEATS)};
};

// One row per state: the JSON goes into resolve_action_context, and the last three fields are
// matched exactly against the returned context. The name only labels a failure.
struct StageCase {
  const char* name;
  const char* state;
  const char* stage_id;
  const char* source;
  const char* reason;
};

// Fixes who gets the bar when several claims compete. An active beat holds it even during a raid
// deployment, until its phase is "complete" or the first-hour flag is set. Without a beat, a raid
// that awaits the player or a pending event takes it, and otherwise the matching stage with the
// highest priority does.
TEST_F(DirectorTest, ResolvesStageTable) {
  // The longform row counts its start day as day one: start 20 and absolute day 22 give 22 - 20 +
  // 1 = 3, inside day_min 3 to day_max 3, yet the reason text prints the absolute 22. Day 3
  // without the first-hour flag misses that stage and lands on "low". Where no node is set, the
  // reason keeps two adjacent spaces around the empty id.
  const StageCase cases[] = {
      {"active beat wins", R"({"mainline_flow":{"active_beat_id":"beat_a","phase":"task_active"},
         "manor":{"night_raid":{"stage":"deployment"}}})",
       "beat_stage", "mainline", "第一章主线阶段决定当前行动条"},
      {"beat without stage id", R"({"mainline_flow":{"active_beat_id":"beat_b","phase":"task_active"}})",
       "beat_b", "mainline", "第一章主线阶段决定当前行动条"},
      {"unknown beat keeps its id", R"({"mainline_flow":{"active_beat_id":"ghost","phase":"story_pending"}})",
       "ghost", "mainline", "第一章主线阶段决定当前行动条"},
      {"complete flow does not hold the bar",
       R"({"mainline_flow":{"active_beat_id":"beat_a","phase":"complete"},"current_node_id":"water"})",
       "water_story", "story", "当前剧情节点 water 命中首页行动阶段"},
      {"first hour over: raid takes over",
       R"({"mainline_flow":{"active_beat_id":"beat_a","phase":"task_active"},
         "story_flags":{"chapter1_first_hour_complete":true},"manor":{"night_raid":{"aftermath_pending":true}}})",
       "round9_active_raid", "raid", "夜袭正在等玩家布阵、下令或落战后账"},
      {"raid needing orders", R"({"manor":{"night_raid":{"stage":"active","requires_player_action":true}}})",
       "round9_active_raid", "raid", "夜袭正在等玩家布阵、下令或落战后账"},
      {"active raid without flags does not take the bar",
       R"({"manor":{"night_raid":{"stage":"active"}},"current_node_id":"wake"})", "low", "story",
       "当前剧情节点 wake 命中首页行动阶段"},
      {"warning raid does not take the bar", R"({"manor":{"night_raid":{"stage":"warning"}}})", "low",
       "story", "当前剧情节点  命中首页行动阶段"},
      {"pending event", R"({"chapter1_phase":{"pending_event":{"id":"liu_rent","title":"刘家催租"}}})",
       "pending_liu_rent", "pending_event", "主线空档时处理已批准插曲"},
      {"pending event without id", R"({"chapter1_phase":{"pending_event":{"title":"叩门"}}})",
       "pending_event", "pending_event", "主线空档时处理已批准插曲"},
      {"longform day counts from start", R"({"story_flags":{"chapter1_first_hour_complete":true},
         "longform_start_day":20,"calendar_clock":{"absolute_day":22}})",
       "longform_day3", "longform", "第22日命中 30 日经营阶段"},
      {"absolute day before longform", R"({"calendar_clock":{"absolute_day":3}})", "low", "story",
       "当前剧情节点  命中首页行动阶段"},
      {"present and absent flags", R"({"story_flags":{"a":true,"b":true}})", "flagged", "mine",
       "通用经营阶段"},
      {"absent flag set blocks", R"({"story_flags":{"a":true,"b":true,"c":true}})", "low", "story",
       "当前剧情节点  命中首页行动阶段"},
  };
  for (const StageCase& c : cases) {
    const Value ctx = director.resolve_action_context(J(c.state));
    EXPECT_EQ(get_string(ctx, "stage_id"), c.stage_id) << c.name;
    EXPECT_EQ(get_string(ctx, "stage_source"), c.source) << c.name;
    EXPECT_EQ(get_string(ctx, "reason"), c.reason) << c.name;
    // The revision is the stage file's 3 even when a beat, a raid or an event supplied the stage,
    // so commands can be stamped the same way whatever holds the bar.
    EXPECT_EQ(get_int(ctx, "revision"), 3) << c.name;
  }
}

// Checks the fields that go with the kind of stage chosen, first for a beat and then for a pending
// event.
TEST_F(DirectorTest, ContextCarriesKindFields) {
  // The state holds both a beat and a pending event "x". The beat wins, which is what makes the
  // empty pending_event_id below meaningful.
  const Value ml = director.resolve_action_context(
      J(R"({"current_node_id":"meal","chapter1_phase":{"phase_id":"p2","pending_event":{"id":"x"}},
            "mainline_flow":{"active_beat_id":"beat_a","phase":"story_pending","active_quest_id":"q1",
                             "pending_story_ids":["s1","s2"]}})"));
  EXPECT_EQ(get_string(ml, "story_node_id"), "meal");
  EXPECT_EQ(get_string(ml, "longform_phase_id"), "p2");
  // The waiting event must not leak into a context that a beat decided, or the bar would seem to
  // belong to both.
  EXPECT_EQ(get_string(ml, "pending_event_id"), "");
  EXPECT_EQ(get_string(ml, "active_beat_id"), "beat_a");
  EXPECT_EQ(get_string(ml, "mainline_phase"), "story_pending");
  EXPECT_EQ(get_string(ml, "active_quest_id"), "q1");
  // Of the queued ids s1 and s2, the context carries the head of the list.
  EXPECT_EQ(get_string(ml, "pending_story_id"), "s1");

  const Value ev = director.resolve_action_context(
      J(R"({"chapter1_phase":{"pending_event":{"id":"liu_rent","interruption_policy":"soft"}}})"));
  EXPECT_EQ(get_string(ev, "pending_event_id"), "liu_rent");
  EXPECT_EQ(get_string(ev, "interrupt_policy"), "soft");
  // The default of true makes an absent field fail as well, so the context has to state false
  // outright.
  EXPECT_FALSE(get_bool(ev, "matches_active_quest", true));  // no quest system
}

// With empty stage and beat tables the director must still offer a playable day from its built-in
// record.
TEST(DirectorFallbackTest, MissingStageFileFallsBackDaily) {
  Chapter1ActionDirector d(J(ACTIONS), Value::object(), Value::object());
  const Value ctx = d.resolve_action_context(Value::object());
  EXPECT_EQ(get_string(ctx, "stage_id"), "fallback_daily");
  EXPECT_EQ(get_string(ctx, "reason"), "未命中专属阶段，回到通用每日经营");
  // A stage file that gives no revision counts as revision 1.
  EXPECT_EQ(get_int(ctx, "revision"), 1);
  // An id that no record has reads the built-in daily list, in this order; the first entry matters
  // because it serves as the stage's default objective.
  EXPECT_EQ(d.action_ids_for_stage("anything"),
            J(R"(["daily_water_plan","daily_food_plan","rest_conserve"])"));
  // The state has a node and a set flag, but without a story_node_order nothing can be ranked, so
  // no repair is proposed.
  EXPECT_TRUE(d.migration_story_fix(J(R"({"current_node_id":"far","story_flags":{"x":true}})")).empty());
}

// Fixes the order in which a stage id is looked up: beats, then the built-in raid, then the stage
// file, then the daily fallback. DirectorStageRecords below covers ids that clash between these
// sources.
TEST_F(DirectorTest, StageLookupOrder) {
  // A beat's stage id wins over the stage file's stage of the same id.
  EXPECT_EQ(director.action_ids_for_stage("beat_stage"), J(R"(["daily_water_plan","rest_conserve"])"));
  EXPECT_EQ(director.action_ids_for_stage("round9_active_raid"),
            J(R"(["handle_active_raid","rest_conserve"])"));
  // The raid locks rest although rest_conserve stays in its action list, so the lock is carried by
  // the record and not by leaving the card out.
  EXPECT_TRUE(get_bool(director.stage_for_id("round9_active_raid"), "lock_rest"));
  EXPECT_EQ(director.action_ids_for_stage("water_story"), J(R"(["daily_water_plan","rest_conserve"])"));
  // Ids built from a pending event have no record of their own, so they end at the daily list.
  EXPECT_EQ(director.action_ids_for_stage("pending_liu_rent"),
            J(R"(["daily_water_plan","daily_food_plan","rest_conserve"])"));
  // The stage file's ids by falling priority: 99, 30, 25, 20, 1. The id beat_b and the built-in
  // raid and daily ids are not part of the list.
  EXPECT_EQ(director.all_stage_ids(), J(R"(["beat_stage","longform_day3","flagged","water_story","low"])"));
  // The objective's fallback, the stage's first action, is found the same way.
  for (const char* id : {"beat_stage", "round9_active_raid", "water_story", "low", "pending_liu_rent"}) {
    // Adds the id to a failure inside the loop, since the expectation itself does not print it.
    SCOPED_TRACE(id);
    // front() needs a non-empty list, which is why "flagged", whose actions are empty, is not
    // among these ids.
    EXPECT_EQ(director.first_stage_action(id), as_string(director.action_ids_for_stage(id).front()));
  }
}

// The stage records are made once at load: each id must still give the
// record the lookup order names, whatever ids the data reuses.
TEST(DirectorStageRecords, EachIdReadsTheRecordItsLookupFinds) {
  // Each stage here reuses an id on purpose: that of the daily fallback, of another stage, of the
  // built-in raid and of a beat. The actions differ from the rival record's, so a wrong pick shows
  // up below. The director is const, so the lookups cannot depend on a change made through a
  // non-const method.
  const Chapter1ActionDirector d(J(ACTIONS), J(R"({"stages":[
    {"id":"fallback_daily","priority":5,"source":"story","actions":["daily_food_plan"],"lock_rest":true},
    {"id":"twice","priority":9,"source":"longform","actions":["daily_water_plan"],
     "suppress_quest_cta":true,"locked_rest_reason":"先办完"},
    {"id":"twice","priority":1,"source":"story","actions":["rest_conserve"]},
    {"id":"round9_active_raid","priority":3,"actions":["daily_food_plan"]},
    {"id":"beat_stage","priority":2,"actions":["rest_conserve"]}]})"),
                                 J(BEATS));
  // Taken from the built-in daily record, which "nowhere" falls back to, as a reference text for
  // the raid comparison at the end.
  const std::string locked = get_string(d.stage_record("nowhere"), "locked_rest_reason");
  // The expected id is kept apart from the requested one because a fallback returns a record whose
  // id differs from what was asked.
  struct Case {
    const char* id;
    const char* want_id;
    const char* source;
    const char* actions;
    bool lock_rest;
    bool suppress;
  };
  // "fallback_daily" asked by name gives the file's stage with lock_rest set, while an unknown id
  // gives the built-in one without it. For "twice", priority 9 beats priority 1, so
  // daily_water_plan is expected and not rest_conserve.
  const Case cases[] = {
      // An id no stage has reads the built-in daily stage, not the file's stage of that name.
      {"nowhere", "fallback_daily", "fallback", R"(["daily_water_plan","daily_food_plan","rest_conserve"])",
       false, false},
      {"fallback_daily", "fallback_daily", "story", R"(["daily_food_plan"])", true, false},
      // The first of two stages with one id (by priority) is the one found.
      {"twice", "twice", "longform", R"(["daily_water_plan"])", false, true},
      {"round9_active_raid", "round9_active_raid", "raid", R"(["handle_active_raid","rest_conserve"])", true,
       false},
      {"beat_stage", "beat_stage", "mainline", R"(["daily_water_plan","rest_conserve"])", false, false},
      {"beat_b", "beat_b", "mainline", R"(["daily_food_plan"])", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const Value& record = d.stage_record(c.id);
    EXPECT_EQ(get_string(record, "id"), c.want_id);
    EXPECT_EQ(get_string(record, "source"), c.source);
    EXPECT_EQ(get_array(record, "actions"), J(c.actions));
    EXPECT_EQ(get_bool(record, "lock_rest"), c.lock_rest);
    EXPECT_EQ(get_bool(record, "suppress_quest_cta"), c.suppress);
    // Compares whole records, so the two accessors cannot drift apart in a field that the lines
    // above do not read.
    EXPECT_EQ(d.stage_for_id(c.id), record);
  }
  EXPECT_EQ(get_string(d.stage_record("twice"), "locked_rest_reason"), "先办完");
  // The raid must give its own reason for the locked rest instead of inheriting the daily text.
  EXPECT_NE(get_string(d.stage_record("round9_active_raid"), "locked_rest_reason"), locked);
}

// A command carries the stage and revision its card was drawn from. Validation resolves the stage
// again from the present state and refuses the command when either stamp no longer fits.
TEST_F(DirectorTest, StaleCommandRefusedAndFreshPasses) {
  const Value fallback_state = J(R"({"current_node_id":"nowhere_else"})");
  // The fixture's director would resolve this state to "low", which matches everything. A table
  // with a revision but no stages is needed to make fallback_daily the current stage.
  Chapter1ActionDirector bare(J(ACTIONS), J(R"({"revision":3})"), J(BEATS));
  const Value cmd = J(R"({"type":"survival.execute_action","action_id":"daily_water_plan",
                          "expected_stage_id":"fallback_daily","action_revision":3})");
  EXPECT_TRUE(get_bool(bare.validate_command_context(fallback_state, cmd), "valid"));

  Value with_event = fallback_state;
  // The event moves the resolved stage to pending_refugee_arrival, so the command's fallback_daily
  // stamp is out of date although the command itself is unchanged.
  with_event["chapter1_phase"] = J(R"({"pending_event":{"id":"refugee_arrival"}})");
  const Value refused = bare.validate_command_context(with_event, cmd);
  // Both defaults are true, so a refusal that merely omits these fields would fail the test.
  EXPECT_FALSE(get_bool(refused, "valid", true));
  EXPECT_FALSE(get_bool(refused, "success", true));
  EXPECT_TRUE(get_bool(refused, "blocked"));
  EXPECT_EQ(get_string(refused, "title"), "眼下局势已变");
  EXPECT_EQ(get_string(refused, "body"), "这桩事已经翻篇，先查看当前账页上的急事。");
  EXPECT_EQ(get_array(refused, "emphasis"), J(R"(["局势已变"])"));

  // Without a stage stamp there is nothing to compare, so the command passes even in the state
  // that refused the stamped one.
  Value unstamped = cmd;
  unstamped.erase("expected_stage_id");
  EXPECT_TRUE(get_bool(bare.validate_command_context(with_event, unstamped), "valid"));
  Value empty_stamp = cmd;
  empty_stamp["expected_stage_id"] = "";
  EXPECT_TRUE(get_bool(bare.validate_command_context(with_event, empty_stamp), "valid"));

  // A missing revision is not held against a command whose stage still matches.
  Value no_revision = cmd;
  no_revision.erase("action_revision");
  EXPECT_TRUE(get_bool(bare.validate_command_context(fallback_state, no_revision), "valid"));
  // The stage still matches here; revision 2 against the table's 3 is enough for a refusal on its
  // own.
  Value old_revision = cmd;
  old_revision["action_revision"] = 2;
  EXPECT_EQ(get_string(bare.validate_command_context(fallback_state, old_revision), "title"), "眼下局势已变");
}

// The cursor is the node's zero-based position in story_node_order. Rows that expect no repair
// leave the loop before it is read, so their 0 is just filler.
struct RepairCase {
  const char* name;
  const char* state;
  const char* node;  // "" = no repair
  int64_t cursor;
};

// Repair moves a save forward to the furthest node its irreversible flags prove, and not backward.
// A current node outside the order has no position to compare, so it is left where it is.
TEST_F(DirectorTest, StoryCursorRepairTable) {
  // With both flags set, first_water_secured proves water at 3 and roots_done proves roots at 1; 3
  // wins over wake at 0. A save at field, position 4, is already past 3 and stays. The completed
  // quest get_water counts as first_water_secured even though that flag is not in the state.
  const RepairCase cases[] = {
      {"flag proves a later node", R"({"current_node_id":"wake","story_flags":{"first_water_secured":true}})",
       "water", 3},
      {"completed quest stands for the flag",
       R"({"current_node_id":"wake","quest_state":{"completed_ids":["get_water"]}})", "water", 3},
      {"highest proven node wins", R"({"current_node_id":"wake","story_flags":{"first_water_secured":true,
         "roots_done":true}})",
       "water", 3},
      {"already there", R"({"current_node_id":"water","story_flags":{"first_water_secured":true}})", "", 0},
      {"ahead of its flags is never moved back",
       R"({"current_node_id":"field","story_flags":{"first_water_secured":true}})", "", 0},
      {"node outside the order is never sent to wake", R"({"current_node_id":"month3_grain_road"})", "", 0},
      {"node outside the order keeps its place despite flags",
       R"({"current_node_id":"side_scene","story_flags":{"first_water_secured":true}})", "", 0},
      {"missing node reads as wake", R"({"story_flags":{"roots_done":true}})", "roots", 1},
      {"no flags no repair", R"({"current_node_id":"meal"})", "", 0},
  };
  for (const RepairCase& c : cases) {
    const Value fix = director.migration_story_fix(J(c.state));
    if (std::string(c.node).empty()) {
      EXPECT_TRUE(fix.empty()) << c.name << ": " << fix.dump();
      continue;
    }
    EXPECT_EQ(get_string(fix, "current_node_id"), c.node) << c.name;
    // The default of -1 keeps a missing cursor distinct from position 0, which is a real node.
    EXPECT_EQ(get_int(fix, "story_cursor", -1), c.cursor) << c.name;
    const Value log = get_dict(fix, "migration_log");
    EXPECT_EQ(get_string(log, "repaired_story_node"), c.node) << c.name;
    EXPECT_EQ(get_string(log, "reason"), "不可逆剧情旗标高于存档游标，按最高合法阶段修复") << c.name;
  }
  // The logged stage is the one the repaired position resolves to.
  const Value fix = director.migration_story_fix(
      J(R"({"current_node_id":"wake","story_flags":{"first_water_secured":true}})"));
  // The log must name the stage after the move: water matches water_story at priority 20, whereas
  // the old node wake would have given "low".
  EXPECT_EQ(get_string(get_dict(fix, "migration_log"), "repaired_action_stage"), "water_story");
}

// The repair is returned as a set of changes, and this loop plays the loader that writes them into
// the save. Once applied, the save must no longer qualify, or the log would grow on each load.
TEST_F(DirectorTest, RepairAppliedOnceThenStable) {
  Value state =
      J(R"({"current_node_id":"wake","quest_state":{"completed_ids":["get_water"]},"migration_log":[]})");
  // The first pass moves wake to water and logs it; the second finds the node at its proven place
  // and gets an empty fix.
  for (int load = 0; load < 2; ++load) {
    const Value fix = director.migration_story_fix(state);
    if (fix.empty()) continue;
    state["current_node_id"] = fix["current_node_id"];
    state["story_cursor"] = fix["story_cursor"];
    // The fix holds one log record while the save holds an array of them, so it is appended and
    // not assigned.
    state["migration_log"].push_back(fix["migration_log"]);
  }
  EXPECT_EQ(get_string(state, "current_node_id"), "water");
  EXPECT_EQ(state["migration_log"].size(), 1u);
}

// Follows the chain for the objective card: the beat's own objective ids, then the first action of
// the resolved stage. No quest system is attached, so a quest's call plays no part;
// DirectorQuestTest covers that.
TEST_F(DirectorTest, ObjectiveActionIds) {
  EXPECT_EQ(director.get_objective_action_ids(
                J(R"({"mainline_flow":{"active_beat_id":"beat_a","phase":"task_active"}})")),
            J(R"(["daily_water_plan"])"));
  // A beat without objective actions falls to its stage's first action.
  EXPECT_EQ(director.get_objective_action_ids(
                J(R"({"mainline_flow":{"active_beat_id":"beat_b","phase":"task_active"}})")),
            J(R"(["daily_food_plan"])"));
  EXPECT_EQ(director.get_objective_action_ids(J(R"({"current_node_id":"water"})")),
            J(R"(["daily_water_plan"])"));
  // A matched stage with no actions gives an empty objective; it does not borrow from the daily
  // list.
  EXPECT_EQ(director.get_objective_action_ids(J(R"({"story_flags":{"a":true,"b":true}})")), Value::array());
  // A pending event's options are the objective, whatever the stage names.
  EXPECT_EQ(director.get_objective_action_ids(J(R"({"current_node_id":"water",
              "chapter1_phase":{"pending_event":{"id":"liu_rent"}}})")),
            Value::array());
}

// Cross-checks the shipped tables, which refer to one another by plain id strings, so a renamed
// node or action is caught here and not during play.
TEST(ActionStageContentTest, StoryOrderMatchesStoryNodesAndBeats) {
  const Value stages = read_data("chapter1_action_stages.json");
  const Value nodes = read_data("chapter1_story_nodes.json");
  const Value beats = read_data("chapter1_mainline_beats.json");
  const Value actions = read_data("chapter1_actions.json");
  Value node_ids = Value::array();
  for (const Value& n : array_ref(nodes, "nodes")) node_ids.push_back(get_string(n, "id"));
  // Compares order as well as content, because cursor repair ranks nodes by position. A node added
  // to one file has to be added at the same place in the other.
  EXPECT_EQ(get_array(stages, "story_node_order"), node_ids);

  auto known_node = [&node_ids](const std::string& id) {
    for (const Value& n : node_ids) {
      if (n == id) return true;
    }
    return false;
  };
  for (const Value& b : array_ref(beats, "beats")) {
    for (const char* key : {"intro_story_ids", "completion_story_ids"}) {
      for (const Value& s : array_ref(b, key)) EXPECT_TRUE(known_node(as_string(s))) << as_string(s);
    }
  }
  // A progress rule that names an unknown node would have no position to repair to.
  for (const Value& r : array_ref(stages, "irreversible_progress")) {
    EXPECT_TRUE(known_node(get_string(r, "min_node_id"))) << get_string(r, "flag");
  }
  Chapter1ActionDirector d(actions, stages, beats);
  for (const Value& s : array_ref(stages, "stages")) {
    for (const Value& n : array_ref(dict_ref(s, "active_when"), "story_node_ids")) {
      EXPECT_TRUE(known_node(as_string(n))) << get_string(s, "id");
    }
    for (const Value& a : array_ref(s, "actions")) {
      // action_record gives null for an unknown id, so a stage in the file cannot list an action
      // without a record.
      EXPECT_NE(d.action_record(as_string(a)), nullptr) << get_string(s, "id") << " " << as_string(a);
    }
  }
  // The opening hour resolves to real stages in both eras.
  EXPECT_EQ(get_string(d.resolve_action_context(J(R"({"current_node_id":"first_water"})")), "stage_id"),
            "story_first_water");
  // Counted from the start day, this is 25 - 21 + 1 = day 5 of the longform period.
  EXPECT_EQ(get_string(d.resolve_action_context(J(R"({"story_flags":{"chapter1_first_hour_complete":true},
              "longform_start_day":21,"calendar_clock":{"absolute_day":25}})")),
                       "stage_id"),
            "longform_dry_season");
}

}  // namespace
}  // namespace tv

#include "ui/gameplay/quest/Chapter1QuestSystem.h"

namespace tv {
namespace {

// The event context says whether the active quest's call settles that very event,
// and a mainline quest whose gate is shut locks the beat's objective card.
TEST(DirectorQuestTest, EventMatchesActiveQuestAndObjectiveIdsFollowQuest) {
  // The objective waits on a flag that the states below do not set, so the quest stays open. Its
  // call resolves liu_rent, the event id the first state holds pending.
  const Chapter1QuestSystem quests(J(R"({"quests":[{"id":"rent","title":"应付刘家",
      "objectives":[{"type":"story_flag","flag":"never"}],
      "cta":{"action_id":"daily_food_plan","command":{"type":"chapter1.resolve_event","event_id":"liu_rent"}}}]})"),
                                   Value::object());
  Chapter1ActionDirector d(J(ACTIONS), J(STAGES), J(BEATS));
  // The director is handed a pointer, so the quest system has to outlive it. Declaring quests
  // before d ensures that, since locals are destroyed in reverse order.
  d.set_quest_system(&quests);
  Value state = J(R"({"chapter1_phase":{"pending_event":{"id":"liu_rent"}}})");
  // The quest state is derived from the state and stored back into it, because the director finds
  // the active quest through the state it is given.
  state["quest_state"] = quests.ensure_state_defaults(state);
  EXPECT_TRUE(get_bool(d.resolve_action_context(state), "matches_active_quest"));
  // Only the event changes while the quest stays the same. Its call still names liu_rent, so a
  // match on the mere presence of an event would be caught here.
  state["chapter1_phase"]["pending_event"]["id"] = "bandit_warning";
  EXPECT_FALSE(get_bool(d.resolve_action_context(state), "matches_active_quest", true));

  Value calm = J(R"({"current_node_id":"water"})");
  calm["quest_state"] = quests.ensure_state_defaults(calm);
  // Without a quest this node gives daily_water_plan, the first action of water_story. The quest's
  // call takes precedence and gives daily_food_plan.
  EXPECT_EQ(d.get_objective_action_ids(calm), J(R"(["daily_food_plan"])"));
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

// Every beat of the first hour points at what advances it: the story reader for
// a choice, a card on its own bar (a chore, a command or a screen), a screen
// the objective knows by the action's id, or the call of its quest. And a card
// either sends a command or opens a screen, never both.
TEST(ActionStageContentTest, EveryBeatPointsAtWhatAdvancesItAndEveryCardSaysHowItRuns) {
  const Value beats = read_data("chapter1_mainline_beats.json");
  const Value actions = read_data("chapter1_actions.json");
  const Value quests = read_data("chapter1_quests.json");
  const Chapter1ActionDirector d(actions, read_data("chapter1_action_stages.json"), beats);
  // The list leaves out village_home, which counts as a destination only together with a focus_id.
  // A new screen that cards open must be added here too.
  const std::vector<std::string> known_routes = {
      "farm_field",   "inventory",     "defense_event", "grain_market", "general_store",
      "trade_orders", "village_build", "cooking",       "market",       "story_cinematic"};
  auto routed = [&known_routes](const Value& card) {
    const std::string route = get_string(card, "target_route");
    for (const std::string& r : known_routes) {
      if (r == route) return true;
    }
    // The home only by what it gathers there.
    return route == "village_home" && !get_string(card, "focus_id").empty();
  };
  // A card the bar can run: a household chore, its own command, or a screen.
  auto runnable = [&](const std::string& id) {
    // An id without a record cannot be run from the bar, whatever list it appears in.
    const Value* record = d.action_record(id);
    if (record == nullptr) return false;
    // A record not marked director_only is a chore and needs nothing more. A director_only one has
    // to bring a non-empty command or a valid route.
    return !get_bool(*record, "director_only") || !dict_ref(*record, "command").empty() || routed(*record);
  };

  for (const Value& action : array_ref(actions, "actions")) {
    const std::string mode = get_string(action, "execute_mode");
    // Tests for the presence of the key, so even an empty command object on a navigate or
    // cinematic card fails.
    EXPECT_FALSE(has(action, "command") && (mode == "navigate" || mode == "cinematic"))
        << get_string(action, "id") << " both sends a command and opens a screen";
  }

  for (const Value& beat : array_ref(beats, "beats")) {
    const std::string id = get_string(beat, "id");
    const std::string quest_id = get_string(beat, "quest_id");
    if (!get_string(beat, "choice_script_id").empty()) continue;  // the reader shows the choice
    // A beat with a quest is judged by the quest's calls alone; its own action lists are not
    // consulted.
    if (!quest_id.empty()) {
      for (const Value& quest : array_ref(quests, "quests")) {
        if (get_string(quest, "id") != quest_id) continue;
        std::vector<Value> calls;
        for (const Value& objective : array_ref(quest, "objectives")) {
          const Value* own = find(dict_ref(quest, "cta_by_objective"), get_string(objective, "id"));
          // An objective with its own entry in cta_by_objective uses that, and otherwise the
          // quest's shared cta. Two objectives with one entry between them thus give one special
          // call and the shared one, and both are checked.
          calls.push_back(own != nullptr ? *own : get_value(quest, "cta"));
        }
        for (const Value& call : calls) {
          EXPECT_TRUE(routed(call) || runnable(get_string(call, "action_id")))
              << id << " (" << quest_id << "): " << call;
        }
      }
      continue;
    }
    // A beat that needs no command and offers no choice asks nothing of the player, so it needs no
    // objective.
    if (!get_bool(beat, "requires_command") && dict_ref(beat, "choice_story_ids").empty()) continue;
    const Value& ids = array_ref(beat, "objective_action_ids");
    // ASSERT and not EXPECT, because the next line reads ids[0]. A failure ends the test at once
    // and later beats go unchecked.
    ASSERT_FALSE(ids.empty()) << id << " names nothing to do";
    const std::string first = as_string(ids[0]);
    bool on_bar = false;
    for (const Value& a : array_ref(beat, "action_set")) on_bar = on_bar || a == first;
    // These four ids lead to screens by name, so they need neither a place in action_set nor a
    // runnable record.
    const bool known = first == "inspect_weather_and_price" || first == "settle_market_contracts" ||
                       first == "prepare_night_defense" || first == "survive_night_raid";
    // For other ids both halves matter: a runnable action missing from the bar cannot be pressed,
    // and a listed one that is not runnable would do nothing.
    EXPECT_TRUE(known || (on_bar && runnable(first))) << id << ": " << first;
  }
}

}  // namespace
}  // namespace tv
