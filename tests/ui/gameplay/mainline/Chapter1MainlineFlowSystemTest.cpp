// Mainline beats: the phase machine driven through a small hub stand-in
// (settle, apply, evidence observer, mainline observer, reconcile), the
// completion policies, merged effect blocks, action refusals and migration;
// then the same modules on the hub's real command road.

#include "ui/gameplay/mainline/Chapter1MainlineFlowSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "engine/core/Files.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/evidence/GameplayEvidenceRegistry.h"
#include "ui/gameplay/mainline/MainlineInterruptionStack.h"

namespace tv {
namespace {

Value J(const char* text) { return *parse_json(text); }

// The order of the nodes matters: a story's cursor is its index here, so n_market, fifth in the
// list, gives the 4 that the merging test expects. Its on_view block also carries a cursor of 99,
// which must not reach the state. n_gated has its own refusal texts and n_plain_gated has none, so
// both wordings of a failed condition can be tested.
const char* NODES = R"({"nodes":[
  {"id":"wake","title":"醒来","text":"灶冷了一夜。","emphasis":["灶台"]},
  {"id":"n_choice","title":"分水","text":"水只够一家。"},
  {"id":"n_share","title":"分给邻居","text":"邻家端走半瓢。"},
  {"id":"n_hoard","title":"锁进缸里","text":"缸盖压了石头。"},
  {"id":"n_market","title":"看天问价","text":"先看天，再问价。","on_view":{"resource_change":{"energy":-2},"story_change":{"cursor":99}}},
  {"id":"n_market_done","title":"账页落定","text":"粮价写上了账。"},
  {"id":"n_gated","title":"夜里","text":"关门落闩。","conditions":{"story_flag":"door_fixed"},
   "blocked":{"title":"门还没修","body":"先把门修好。","emphasis":["修门"]}},
  {"id":"n_plain_gated","text":"要先有一斗米。","conditions":{"inventory_has":{"rice":1}}},
  {"id":"n_end","title":"尾声","text":"这一夜过去了。","ending_type":"dawn"}]})";

// wake -> choice -> market (evidence, "any") -> field (quest) -> end.
const char* BEATS = R"({"beats":[
  {"id":"beat_wake","title":"醒来","intro_story_ids":["wake"],"next_beat_id":"beat_share_water",
   "activation_effects":{"set_flag":"woke","resource_change":{"energy":3}}},
  {"id":"beat_share_water","title":"分水","intro_story_ids":["n_choice"],"choice_script_id":"script_share",
   "choice_story_ids":{"share":["n_share","n_share"],"hoard":"n_hoard","empty":""},
   "choice_effects":{"share":{"npc_change":{"village_attitude":3},"ignored_key":1}},
   "next_beat_id":"beat_weather_market_plan"},
  {"id":"beat_weather_market_plan","title":"天象粮价","intro_story_ids":["n_market"],"requires_command":true,
   "required_evidence_ids":["weather_market_checked"],"completion_story_ids":["n_market_done"],
   "completion_effects":{"unlock":"ledger"},"next_beat_id":"beat_field",
   "activation_effects":{"resource_change":{"energy":1}}},
  {"id":"beat_field","title":"头一块田","quest_id":"plant_first_field","completion_story_ids":["n_end"],
   "next_beat_id":"beat_last","activation_effects":{"set_flag":"field_open"}},
  {"id":"beat_last","title":"收尾"}]})";

// A later test sets first_field_planted without listing the quest as completed, to show that the
// reconcile step goes by the completed ids and not by these flags.
const char* QUESTS = R"({"quests":[{"id":"plant_first_field","completion_flags":["first_field_planted",""]},
                                    {"id":"sell_first_harvest"}]})";

// payload_from_result names the result fields kept with the evidence. The hub's price history
// holds 36, so the recorded payload becomes {"wheat_price":36}.
const char* RULES = R"({"rules":[
  {"id":"weather_market_checked","source_command":"weather_market.investigate","beat_id":"beat_weather_market_plan",
   "payload_from_result":["wheat_price"]}]})";

// Just enough of the hub: apply the keys these modules emit and run the
// observers in the hub's order after a success.
struct Hub {
  Chapter1MainlineFlowSystem mainline;
  GameplayEvidenceRegistry evidence;
  Value state;
  // Empty effects are not recorded, so back() is the last record that had something in it,
  // whichever module sent it.
  Value applied = Value::array();  // every effects record applied, in order

  explicit Hub(const char* beats = BEATS, const char* nodes = NODES) : Hub(J(beats), J(nodes), J(RULES)) {}
  // The state has to be filled before the flow is made from it, because ensure_state_defaults
  // reads the state as well as the flow. A first beat without an intro is therefore ready at once,
  // in choice_active or task_active, before any command is sent.
  Hub(const Value& beats, const Value& nodes, const Value& rules)
      : mainline(beats, nodes, J(QUESTS)), evidence(rules) {
    state = J(R"({"calendar_clock":{"absolute_day":1,"shichen":2},"story_flags":{},"unlocks":{"market":true},
                  "quest_state":{"completed_ids":[]},"market":{"price_history":[{"wheat_price":36}]},"energy":50})");
    state["mainline_flow"] = mainline.ensure_state_defaults(mainline.initial_state(), state);
    state["gameplay_evidence"] = evidence.initial_state();
  }

  void apply(const Value& effects) {
    if (!effects.is_object() || effects.empty()) return;
    applied.push_back(effects);
    // These modules send their records whole, so each one replaces what is stored. A caller that
    // passes its own quest_state must include the ids completed earlier or they are lost.
    for (const char* key : {"mainline_flow", "gameplay_evidence", "quest_state"}) {
      if (effects.contains(key)) state[key] = effects[key];
    }
    for (const char* key : {"set_flag", "unlock"}) {
      if (!effects.contains(key)) continue;
      Value& target = ensure_dict(state, key == std::string("set_flag") ? "story_flags" : "unlocks");
      // A flag or unlock may come as one id or as a list; wrapping the single id lets one loop
      // handle both.
      const Value list = effects[key].is_array() ? effects[key] : Value::array({effects[key]});
      for (const Value& id : list) target[id.get<std::string>()] = true;
    }
    // Resource values are differences added to the top level of the state: energy starts at 50,
    // and a change of 3 makes it 53.
    if (effects.contains("resource_change")) {
      for (const auto& [k, v] : effects["resource_change"].items())
        state[k] = add_numbers(get_value(state, k), v);
    }
    if (effects.contains("story_change")) {
      state["current_node_id"] = effects["story_change"]["current_node_id"];
      state["story_cursor"] = effects["story_change"]["cursor"];
    }
  }

  // A follow-up adds its effects and lays its answer over the command's result, so the caller sees
  // keys such as phase or mainline_evidence_id. Its success key is skipped, because the outcome
  // reported must remain that of the command itself. An empty follow-up means that the module had
  // nothing to do.
  void fold(const Value& followup, Value& result) {
    if (followup.empty()) return;
    apply(get_dict(followup, "effects"));
    const Value answer = get_dict(followup, "result");
    for (const auto& [k, v] : answer.items()) {
      if (k != "success") result[k] = v;
    }
  }

  /// `other_effects` stands in for a module outside these two.
  Value dispatch(const Value& command, const Value& other_effects = Value::object(),
                 const Value& other_result = Value::object()) {
    // This copy must be taken before any effects land, so that the observers receive the state
    // from both sides of the command. It holds just the three records listed here.
    const Value before{{"mainline_flow", state["mainline_flow"]},
                       {"quest_state", state["quest_state"]},
                       {"story_flags", state["story_flags"]}};
    Value rolls = Value::array();
    Value settled;
    const std::string type = get_string(command, "type");
    if (mainline.can_handle(type)) {
      settled = mainline.settle(state, command, rolls);
    } else if (evidence.can_handle(type)) {
      settled = evidence.settle(state, command, rolls);
    } else {
      // A command that neither module handles succeeds with whatever effects and result the test
      // supplies. This lets a test finish a quest or send market.close_ticket without building the
      // module that would do so in the game.
      Value result = other_result;
      result["success"] = true;
      settled = Value{{"effects", other_effects}, {"result", result}};
    }
    apply(settled["effects"]);
    Value result = settled["result"];
    // Observers run after a success only, so a refused command can neither record evidence nor
    // move the beat.
    if (!get_bool(result, "success")) return result;
    // The evidence has to be in the state before the mainline looks at it; swapped, the beat would
    // not see the new entry in this dispatch. The reconcile comes last because the mainline's step
    // may just have activated a beat whose quest was finished long ago.
    apply(evidence.observe_command(before, state, command, result));
    fold(mainline.observe_command(before, state, command, result), result);
    fold(mainline.reconcile_state(state), result);
    return result;
  }

  std::string phase() const { return get_string(state["mainline_flow"], "phase"); }
  std::string beat() const { return get_string(state["mainline_flow"], "active_beat_id"); }
  Value pending() const { return state["mainline_flow"]["pending_story_ids"]; }
};

const Value ADVANCE = J(R"({"type":"story.advance"})");

// A missing key, a value that is not an object and an empty object all count as nothing to choose
// from.
bool non_empty(const Value& dict, const char* key) {
  const Value* v = find(dict, key);
  return v != nullptr && v->is_object() && !v->empty();
}

// Follows one flow through every kind of beat in the fixture, so each block depends on the state
// left by the one before it. Reading an intro opens the beat, its condition is met by a choice,
// evidence or a quest, and reading the completion story hands over to the next beat.
TEST(Chapter1MainlineFlowSystemTest, BeatsRunStoryChoiceResultsEvidenceAndNextBeat) {
  Hub hub;
  EXPECT_EQ(hub.beat(), "beat_wake");
  EXPECT_EQ(hub.phase(), "story_pending");
  EXPECT_EQ(hub.pending(), J(R"(["wake"])"));

  // The intro story: its narration, the story change, and the activation block.
  Value r = hub.dispatch(ADVANCE);
  EXPECT_TRUE(r["advanced"].get<bool>());
  EXPECT_EQ(r["title"], "醒来");
  EXPECT_EQ(r["current_node_id"], "wake");
  EXPECT_EQ(hub.state["current_node_id"], "wake");
  EXPECT_TRUE(hub.state["story_flags"]["woke"].get<bool>());
  // The beat's activation block waited in the flow until its story was read, and lands now: 50 +
  // 3.
  EXPECT_EQ(hub.state["energy"], 53);
  // The beat has nothing else to do: the next one starts with its intro.
  EXPECT_EQ(hub.beat(), "beat_share_water");
  EXPECT_EQ(hub.phase(), "story_pending");
  EXPECT_EQ(hub.state["mainline_flow"]["completed_beat_ids"], J(R"(["beat_wake"])"));

  // The choice is refused until the intro is read.
  r = hub.dispatch(J(R"({"type":"mainline.resolve_choice","choice_id":"share"})"));
  EXPECT_EQ(r["title"], "还不到落笔处置");
  hub.dispatch(ADVANCE);
  EXPECT_EQ(hub.phase(), "choice_active");
  // With the intro read and the queue empty the beat is open for a choice. A choice made one step
  // earlier was turned away by the phase.
  EXPECT_TRUE(hub.pending().empty());

  // The choice queues each of its stories once and takes its effects.
  r = hub.dispatch(J(R"({"type":"mainline.resolve_choice","choice_id":"share"})"));
  EXPECT_TRUE(r["success"].get<bool>());
  EXPECT_EQ(r["mainline_choice_id"], "share");
  EXPECT_EQ(r["pending_story_id"], "n_share");
  // The share branch lists n_share twice, yet the queue holds it once, so the player does not read
  // the same story two times.
  EXPECT_EQ(hub.pending(), J(R"(["n_share"])"));
  EXPECT_EQ(hub.state["mainline_flow"]["selected_branches"]["beat_share_water"], "share");
  // This refers into the applied array, so its checks must come before the next dispatch, whose
  // push_back may move the records. The observers sent nothing after the choice, which is why the
  // choice's own effects are the last record.
  const Value& choice_effects = hub.applied.back();
  EXPECT_EQ(choice_effects["npc_change"], J(R"({"village_attitude":3})"));
  // Only known effect keys pass from the beat data into the effects; an unknown one is dropped
  // without an error.
  EXPECT_FALSE(choice_effects.contains("ignored_key"));
  EXPECT_EQ(choice_effects["story_script_change"]["selected_script_id"], "script_share");

  // The result story completes the beat; the evidence beat's intro follows.
  hub.dispatch(ADVANCE);
  // One read finishes beat_share_water and queues the intro of the next beat, so no separate
  // command is needed between beats.
  EXPECT_EQ(hub.beat(), "beat_weather_market_plan");
  hub.dispatch(ADVANCE);
  EXPECT_EQ(hub.phase(), "choice_active");
  EXPECT_EQ(hub.state["energy"], 53 - 2 + 1);  // the story's on_view and the beat's activation block

  // The beat cannot be completed by a button.
  r = hub.dispatch(J(R"({"type":"mainline.complete_beat"})"));
  EXPECT_EQ(r["title"], "必须先有真实证据");
  // An unrelated command records nothing and completes nothing.
  hub.dispatch(J(R"({"type":"farm.water_plot"})"));
  EXPECT_EQ(hub.phase(), "choice_active");

  // The real investigation records evidence, and the mainline takes it.
  r = hub.dispatch(J(R"({"type":"weather_market.investigate","origin":"grain_market_page",
                         "action_id":"inspect_weather_and_price"})"));
  // The evidence module settles this command and its observer records the entry. The mainline then
  // finds the entry in the state and completes the beat, all within one dispatch.
  EXPECT_TRUE(r["success"].get<bool>());
  EXPECT_EQ(r["mainline_evidence_id"], "weather_market_checked");
  EXPECT_EQ(r["evidence_payload"], J(R"({"wheat_price":36})"));
  EXPECT_EQ(hub.phase(), "story_pending");
  EXPECT_EQ(hub.pending(), J(R"(["n_market_done"])"));
  // For a beat completed by evidence, the action_id of the command is stored as its branch, in the
  // place where a choice beat stores the choice.
  EXPECT_EQ(hub.state["mainline_flow"]["selected_branches"]["beat_weather_market_plan"],
            "inspect_weather_and_price");
  // The completion effects arrive when the evidence is accepted, before the completion story has
  // been read.
  EXPECT_TRUE(hub.state["unlocks"]["ledger"].get<bool>());

  // Reading the result activates the quest beat.
  hub.dispatch(ADVANCE);
  EXPECT_EQ(hub.beat(), "beat_field");
  EXPECT_EQ(hub.phase(), "task_active");
  // The quest id comes from the beat and is held in the flow only during the task phase. Nothing
  // is queued then, which is why the next advance is refused.
  EXPECT_EQ(hub.state["mainline_flow"]["active_quest_id"], "plant_first_field");
  EXPECT_TRUE(hub.state["story_flags"]["field_open"].get<bool>());  // taken by the story that activated it
  EXPECT_EQ(hub.dispatch(ADVANCE)["title"], "纪事尚未解锁");

  // The quest completes in another module; the observer moves the beat on.
  Value quest_done = Value{{"quest_state", J(R"({"completed_ids":["plant_first_field"]})")}};
  r = hub.dispatch(J(R"({"type":"farm.plant"})"), quest_done);
  // The command belongs to neither module; the mainline reacts to the quest id that has appeared
  // in completed_ids. The quest is cleared from the flow at once, while the beat still waits for
  // n_end to be read.
  EXPECT_EQ(r["mainline_quest_completed"], "plant_first_field");
  EXPECT_EQ(hub.pending(), J(R"(["n_end"])"));
  EXPECT_EQ(hub.state["mainline_flow"]["active_quest_id"], "");
  r = hub.dispatch(ADVANCE);
  EXPECT_EQ(hub.beat(), "beat_last");
  EXPECT_EQ(hub.phase(), "complete");  // a beat with nothing to do
  // beat_last is not in the list: with no story, quest or command of its own, it ends the flow as
  // soon as it becomes active.
  EXPECT_EQ(hub.state["mainline_flow"]["completed_beat_ids"],
            J(R"(["beat_wake","beat_share_water","beat_weather_market_plan","beat_field"])"));
  EXPECT_EQ(hub.applied.back()["story_change"]["ending_type"], "dawn");
}

// A beat waiting on evidence a, b under each policy, with the entries as recorded.
TEST(Chapter1MainlineFlowSystemTest, CompletionPolicies) {
  // The rows call the static check directly on hand-made entries, tagged by t so that the chosen
  // one can be recognised. When a policy is met, the newest matching entry is returned. A sequence
  // needs a before b with others allowed between them: b at 1 and a at 2 fails, because no b
  // follows the a.
  struct Row {
    const char* name;
    const char* beat;
    const char* entries;
    const char* selected;  // the satisfied entry's tag, or "" for none
  } rows[] = {
      {"any takes the newest", R"({"evidence_policy":"any"})", R"([{"id":"a","t":"1"},{"id":"b","t":"2"}])",
       "2"},
      {"default with two ids is all", R"({})", R"([{"id":"a","t":"1"}])", ""},
      {"all needs every id", R"({"evidence_policy":"all"})", R"([{"id":"b","t":"1"}])", ""},
      {"all satisfied", R"({"evidence_policy":"all"})", R"([{"id":"b","t":"1"},{"id":"a","t":"2"}])", "2"},
      {"sequence out of order", R"({"evidence_policy":"sequence"})",
       R"([{"id":"b","t":"1"},{"id":"a","t":"2"}])", ""},
      {"sequence in order", R"({"evidence_policy":"sequence"})", R"([{"id":"a","t":"1"},{"id":"b","t":"2"}])",
       "2"},
      {"sequence with others between", R"({"evidence_policy":"sequence"})",
       R"([{"id":"a","t":"1"},{"id":"x","t":"2"},{"id":"b","t":"3"}])", "3"},
      {"failed entry never counts", R"({"evidence_policy":"any"})", R"([{"id":"a","t":"1","success":false}])",
       ""},
      {"prior beat evidence refused", R"({"evidence_policy":"any"})",
       R"([{"id":"a","t":"1","recorded_during_beat_id":"beat_earlier"}])", ""},
      {"prior beat evidence allowed", R"({"evidence_policy":"any","allow_prior_evidence":true})",
       R"([{"id":"a","t":"1","recorded_during_beat_id":"beat_earlier"}])", "1"},
      {"other beat's evidence", R"({"evidence_policy":"any"})",
       R"([{"id":"a","t":"1","beat_id":"beat_other"}])", ""},
      {"unknown policy takes the default", R"({"evidence_policy":"most"})", R"([{"id":"a","t":"1"}])", ""},
  };
  for (const Row& row : rows) {
    Value beat = J(row.beat);
    beat["id"] = "beat_test";
    beat["required_evidence_ids"] = J(R"(["a","b"])");
    Value entries = J(row.entries);
    for (Value& e : entries) {
      // Rows leave these two ids out unless they are what is being tested. Filling them with the
      // tested beat makes an ordinary entry count, so a row that names another beat differs in
      // that one respect.
      if (!e.contains("beat_id")) e["beat_id"] = "beat_test";
      if (!e.contains("recorded_during_beat_id")) e["recorded_during_beat_id"] = "beat_test";
    }
    const Value state{{"gameplay_evidence", Value{{"entries", entries}}}};
    const Value got = Chapter1MainlineFlowSystem::satisfied_evidence(state, beat, Value::object());
    // An unmet policy gives an empty value, whose tag reads as the empty string used in the rows.
    EXPECT_EQ(get_string(got, "t"), row.selected) << row.name;
  }
}

TEST(Chapter1MainlineFlowSystemTest, BranchPickedOnEarlierBeatAndStateSubstitutes) {
  // The branch is looked up under branch_source_beat_id, not under this beat's own id. Evidence
  // for a branch may be a list or, as with hoard, a single id.
  const Value beat = J(R"({"id":"beat_collapse","required_evidence_ids":["x"],"evidence_policy":"all",
                           "branch_source_beat_id":"beat_strategy",
                           "evidence_by_branch":{"steady_people":["ration_opened","rice_sold"],"hoard":"hoarded"}})");
  const Value flow = J(R"({"selected_branches":{"beat_strategy":"steady_people"}})");
  // The branch's list replaces required_evidence_ids, so x is no longer asked for.
  EXPECT_EQ(Chapter1MainlineFlowSystem::effective_required_ids(beat, flow),
            J(R"(["ration_opened","rice_sold"])"));
  Value state = J(R"({"gameplay_evidence":{"entries":[
      {"id":"hoarded","beat_id":"beat_collapse","recorded_during_beat_id":"beat_collapse"},
      {"id":"ration_opened","beat_id":"beat_collapse","recorded_during_beat_id":"beat_collapse"}]}})");
  // One of the two required ids is present, and hoarded belongs to the branch not taken, so the
  // all policy is still unmet.
  EXPECT_TRUE(Chapter1MainlineFlowSystem::satisfied_evidence(state, beat, flow).empty());
  state["gameplay_evidence"]["entries"].push_back(
      J(R"({"id":"rice_sold","beat_id":"beat_collapse","recorded_during_beat_id":"beat_collapse"})"));
  EXPECT_EQ(Chapter1MainlineFlowSystem::satisfied_evidence(state, beat, flow)["id"], "rice_sold");
  // No branch chosen anywhere: nothing is required, nothing satisfies.
  EXPECT_TRUE(Chapter1MainlineFlowSystem::satisfied_evidence(state, beat, Value::object()).empty());

  // The defence beats accept the raid state itself.
  const Value defense =
      J(R"({"id":"beat_prepare_first_defense","required_evidence_ids":["defense_prepared"]})");
  EXPECT_TRUE(Chapter1MainlineFlowSystem::satisfied_evidence(Value::object(), defense, flow).empty());
  const Value prepared = J(R"({"manor":{"night_raid":{"prepared":true}}})");
  // No entry exists here: the prepared raid state yields one in the same shape, with an id and an
  // action_id, so callers can treat it like recorded evidence.
  const Value sub = Chapter1MainlineFlowSystem::satisfied_evidence(prepared, defense, flow);
  EXPECT_EQ(sub["id"], "defense_prepared");
  EXPECT_EQ(sub["action_id"], "prepare_night_defense");

  const Value raid = J(R"({"id":"beat_survive_first_raid","evidence_policy":"sequence",
                           "required_evidence_ids":["raid_repelled","defense_aftermath_resolved"]})");
  // raid_repelled is missing from the entries on purpose. A raid that has been fought, settled and
  // won, with its aftermath dealt with, satisfies the beat by itself, and a costly win counts as a
  // win.
  Value won = J(R"({"manor":{"night_raid":{"raid_count":1,"settled":true,"aftermath_pending":false,
                                          "outcome":"costly_win"}},
                    "gameplay_evidence":{"entries":[{"id":"defense_aftermath_resolved","beat_id":"beat_survive_first_raid",
                                          "recorded_during_beat_id":"beat_survive_first_raid"}]}})");
  EXPECT_EQ(Chapter1MainlineFlowSystem::satisfied_evidence(won, raid, flow)["title"], "首次夜防已胜");
  // The same won raid no longer satisfies the beat while its aftermath is open, even though an
  // aftermath entry is recorded.
  won["manor"]["night_raid"]["aftermath_pending"] = true;
  EXPECT_TRUE(Chapter1MainlineFlowSystem::satisfied_evidence(won, raid, flow).empty());
}

// A stored flow is read in place only when it is what ensure_flow gives back
// member for member; every other one is worked out, as before.
struct StoredFlowCase {
  const char* name;
  // A plain function pointer is enough because the lambdas capture nothing; each one edits a fresh
  // copy of the same valid flow.
  void (*edit)(Value& flow);
  // True when flow_in_form should accept the edited flow, in which case it must also be read
  // without a copy.
  bool in_form;
};
const StoredFlowCase STORED_FLOW_CASES[] = {
    {"in form", [](Value&) {}, true},
    {"out of the task phase",
     [](Value& f) {
       // The quest is cleared together with the phase, since a quest id outside the task phase is
       // itself a reason to reject the flow, as a later case shows.
       f["phase"] = "story_pending";
       f["active_quest_id"] = "";
     },
     true},
    {"read back from a save (an unsigned revision)", [](Value& f) { f["revision"] = uint64_t{1}; }, false},
    {"an older revision", [](Value& f) { f["revision"] = int64_t{0}; }, false},
    {"a phase it does not know", [](Value& f) { f["phase"] = "lost"; }, false},
    {"a quest the beat does not name", [](Value& f) { f["active_quest_id"] = "sell_first_harvest"; }, false},
    {"a quest out of the task phase", [](Value& f) { f["phase"] = "choice_active"; }, false},
    {"a list that is not one", [](Value& f) { f["migration_log"] = Value::object(); }, false},
    {"a record that is not one", [](Value& f) { f["selected_branches"] = Value::array(); }, false},
    {"no beat (migrated)", [](Value& f) { f["active_beat_id"] = ""; }, false},
    {"a key of its own", [](Value& f) { f["note"] = 1; }, false},
    {"a key missing", [](Value& f) { f.erase("migration_log"); }, false},
    {"its keys in another order",
     [](Value& f) {
       // The value is copied before the erase and added again at the end. The contents are then
       // equal and only the key order differs, which is enough to reject the flow.
       Value moved = f["phase"];
       f.erase("phase");
       f["phase"] = moved;
     },
     false},
};

TEST(Chapter1MainlineFlowSystemTest, AStoredFlowIsReadInPlaceOnlyWhenInForm) {
  Hub hub;
  // The keys stand in the order that ensure_flow writes them. Moving one here would turn the first
  // two cases from accepted to rejected.
  Value base = J(R"({"revision":0,"active_beat_id":"beat_field","phase":"task_active",
                     "active_quest_id":"plant_first_field","pending_story_ids":[],"completed_beat_ids":["beat_wake"],
                     "selected_branches":{},"migration_log":[],"_pending_activation_effects":{}})");
  // A parsed number that is not negative is stored as unsigned. Assigning the constant gives the
  // signed number that the worked-out flow has; without this line the base itself would be out of
  // form.
  base["revision"] = Chapter1MainlineFlowSystem::REVISION;
  for (const StoredFlowCase& c : STORED_FLOW_CASES) {
    SCOPED_TRACE(c.name);
    Value state = hub.state;
    state["mainline_flow"] = base;
    c.edit(state["mainline_flow"]);
    // This must be a reference into the state, because the test compares its address with the one
    // that flow_in_place returns.
    const Value& stored = state["mainline_flow"];
    EXPECT_EQ(hub.mainline.flow_in_form(stored), c.in_form);
    // Holds the worked-out flow when the stored one cannot be used, so it has to live as long as
    // the reference read.
    Value scratch;
    const Value& read = hub.mainline.flow_in_place(state, scratch);
    const Value worked_out = hub.mainline.ensure_flow(state);
    // Equal contents would not prove that the copy was avoided; the address does. For a flow out
    // of form the address must differ, and the contents must still match the worked-out flow.
    EXPECT_EQ(&read == &stored, c.in_form);
    EXPECT_EQ(read.dump(), worked_out.dump());
    // A signed 1 and an unsigned 1 print the same in a dump, so the number's kind is compared
    // separately.
    EXPECT_EQ(value_ref(read, "revision").is_number_unsigned(),
              value_ref(worked_out, "revision").is_number_unsigned());
  }
}

// Shows that merging has a different rule for different keys, since adding everywhere or
// overwriting everywhere would give wrong totals. The base holds what came first and follow what
// is laid on top of it.
TEST(Chapter1MainlineFlowSystemTest, MergingAddsSameKeyDeltas) {
  const Value base =
      J(R"({"narration":{"title":"先"},"set_flag":"a","resource_change":{"energy":-2,"water":1},
                           "npc_change":{"village_attitude":2},"inventory_ensure_min":{"rice":3,"salt":1},
                           "market_change":{"panic_level":"low","x":1},"knowledge_points_gain":2,
                           "chapter1_longform_delta":{"threat":{"bandit":5}},"time_change":{"shichen":1}})");
  const Value follow = J(R"({"narration":{"title":"后"},"set_flag":["b","a",""],"unlock":"market",
                             "resource_change":{"energy":1.5,"labor":2},"npc_change":{"village_attitude":3},
                             "inventory_ensure_min":{"rice":2,"salt":4},"market_change":{"panic_level":"high"},
                             "knowledge_points_gain":3,"chapter1_longform_delta":{"threat":{"bandit":-2,"hunger":1}},
                             "time_change":{"shichen":2}})");
  const Value merged = Chapter1MainlineFlowSystem::merge_effects(base, follow);
  // The first narration is kept, so the text the player has triggered is not replaced by that of a
  // later block.
  EXPECT_EQ(merged["narration"]["title"], "先");
  // Flags are joined: a appears on both sides and stays once, and the blank id is dropped.
  EXPECT_EQ(merged["set_flag"], J(R"(["a","b"])"));
  EXPECT_EQ(merged["unlock"], "market");
  // Deltas add up key by key: energy -2 + 1.5 = -0.5, and a key found on one side only is carried
  // over.
  EXPECT_EQ(merged["resource_change"], J(R"({"energy":-0.5,"water":1,"labor":2})"));
  EXPECT_EQ(merged["npc_change"]["village_attitude"], 5);
  // A sum of whole numbers must stay a whole number; only the energy above, with its 1.5, becomes
  // a fraction.
  EXPECT_TRUE(merged["npc_change"]["village_attitude"].is_number_integer());
  // Minimums take the larger side rather than a sum: rice 3 against 2 stays 3, salt 1 against 4
  // becomes 4.
  EXPECT_EQ(merged["inventory_ensure_min"], J(R"({"rice":3,"salt":4})"));
  // Market values are settings and not differences, so the later one wins and keys it does not
  // name survive.
  EXPECT_EQ(merged["market_change"], J(R"({"panic_level":"high","x":1})"));
  EXPECT_EQ(merged["knowledge_points_gain"], 5);
  // The longform delta is added at every depth: bandit 5 - 2 = 3, with hunger joined in beside it.
  EXPECT_EQ(merged["chapter1_longform_delta"], J(R"({"threat":{"bandit":3,"hunger":1}})"));
  // Time is not summed either: 1 and then 2 gives 2, not 3.
  EXPECT_EQ(merged["time_change"], J(R"({"shichen":2})"));

  // A story's on_view and the activation block it releases, both moving energy.
  Hub hub(R"({"beats":[{"id":"b1","intro_story_ids":["n_market"],"requires_command":true,
                         "activation_effects":{"resource_change":{"energy":5}}}]})");
  hub.dispatch(ADVANCE);
  const Value& effects = hub.applied.back();
  // Both blocks land in one record: -2 from viewing the story and 5 from the beat it opens. Had
  // one overwritten the other, this would be -2 or 5.
  EXPECT_EQ(effects["resource_change"]["energy"], 3);
  EXPECT_EQ(effects["story_change"]["cursor"], 4);  // on_view's story_change is not a pass-through key
}

TEST(Chapter1MainlineFlowSystemTest, ActionRefusals) {
  // Each beat is built to meet particular refusals: one with choices, one that takes a command,
  // one that waits for evidence, and one whose story can still be unread.
  const char* beats = R"({"beats":[
    {"id":"b_choice","choice_story_ids":{"go":["n_share"],"none":[]}},
    {"id":"b_cmd","requires_command":true,"completion_story_ids":["n_end"]},
    {"id":"b_ev","requires_command":true,"required_evidence_ids":["e"]},
    {"id":"b_pending","choice_story_ids":{"go":"n_share"}}]})";
  const Chapter1MainlineFlowSystem mainline(J(beats), J(NODES), J(QUESTS));
  // Gives just the three flow fields that the refusals depend on; settle and preview fill in the
  // rest themselves.
  auto at = [](const char* beat, const char* phase, const char* pending = "[]") {
    Value flow{{"active_beat_id", beat}, {"phase", phase}, {"pending_story_ids", J(pending)}};
    return Value{{"mainline_flow", flow}};
  };
  // Several rows also fix which check comes first. b_ev offers no choices, yet a choice sent to it
  // is refused for its missing evidence, so the evidence check runs before the one for a choice
  // beat. The choice named none is listed but has no story, and is refused rather than leaving the
  // flow with nothing to read.
  struct Row {
    const char* name;
    Value state;
    const char* command;
    const char* title;
  } rows[] = {
      {"unknown beat", at("b_gone", "choice_active"), R"({"type":"mainline.complete_beat"})", "主线账页缺失"},
      {"wrong phase", at("b_cmd", "task_active"), R"({"type":"mainline.complete_beat"})", "还不到落笔处置"},
      {"stories pending", at("b_pending", "choice_active", R"(["n_share"])"),
       R"({"type":"mainline.resolve_choice","choice_id":"go"})", "前情还没读完"},
      {"other beat named", at("b_cmd", "choice_active"),
       R"({"type":"mainline.complete_beat","beat_id":"b_choice"})", "不是当前急务"},
      {"choice needs evidence", at("b_ev", "choice_active"),
       R"({"type":"mainline.resolve_choice","choice_id":"go"})", "必须先有真实证据"},
      {"command needs evidence", at("b_ev", "choice_active"), R"({"type":"mainline.complete_beat"})",
       "必须先有真实证据"},
      {"not a choice beat", at("b_cmd", "choice_active"),
       R"({"type":"mainline.resolve_choice","choice_id":"go"})", "当前不是抉择任务"},
      {"unknown choice", at("b_choice", "choice_active"),
       R"({"type":"mainline.resolve_choice","choice_id":"fly"})", "抉择不在账页上"},
      {"no command wanted", at("b_choice", "choice_active"), R"({"type":"mainline.complete_beat"})",
       "当前不需要主线处置"},
      {"empty choice queue", at("b_choice", "choice_active"),
       R"({"type":"mainline.resolve_choice","choice_id":"none"})", "分支纪事缺页"},
  };
  Value rolls = Value::array();
  for (const Row& row : rows) {
    const Value settled = mainline.settle(row.state, J(row.command), rolls);
    EXPECT_EQ(settled["result"]["title"], row.title) << row.name;
    EXPECT_FALSE(settled["result"]["success"].get<bool>()) << row.name;
    EXPECT_EQ(settled["result"]["advanced"], false) << row.name;
    // A refusal returns no effects, so the stored flow stays as it was and the player can try
    // again.
    EXPECT_TRUE(settled["effects"].empty()) << row.name;
    // The preview greys the button out with the same words, an empty choice queue included.
    const Value preview = mainline.preview(row.state, J(row.command));
    EXPECT_FALSE(preview["available"].get<bool>()) << row.name;
    EXPECT_EQ(preview["mainline"]["title"], row.title) << row.name;
  }
  // A passing complete_beat queues the completion story and names the action.
  const Value done = mainline.settle(at("b_cmd", "choice_active"),
                                     J(R"({"type":"mainline.complete_beat","action_id":"fix_roof"})"), rolls);
  EXPECT_EQ(done["result"]["pending_story_id"], "n_end");
  // The command's action_id is stored as the beat's branch, so later beats can look up how this
  // one was completed.
  EXPECT_EQ(done["effects"]["mainline_flow"]["selected_branches"]["b_cmd"], "fix_roof");
  EXPECT_TRUE(
      mainline.preview(at("b_cmd", "choice_active"), J(R"({"type":"mainline.complete_beat"})"))["available"]
          .get<bool>());
}

TEST(Chapter1MainlineFlowSystemTest, StoryConsumptionEdges) {
  const char* beats = R"({"beats":[{"id":"b1","intro_story_ids":["n_gated","n_plain_gated","ghost"],
                                     "requires_command":true}]})";
  // Three stories wait in a row: one with its own refusal texts, one that falls back on the
  // defaults, and one whose id has no node.
  Hub hub(beats);
  // Failed conditions keep the story in front and show the node's own texts.
  Value r = hub.dispatch(ADVANCE);
  EXPECT_EQ(r["title"], "门还没修");
  EXPECT_EQ(r["node"]["id"], "n_gated");
  // A story is taken off the queue only once its conditions hold, so all three are still waiting
  // after the refusal.
  EXPECT_EQ(hub.pending().size(), 3u);
  EXPECT_FALSE(
      hub.mainline.preview(hub.state, J(R"({"type":"mainline.consume_story"})"))["available"].get<bool>());

  hub.state["story_flags"]["door_fixed"] = true;
  // A script read naming another node consumes nothing.
  Value other = hub.mainline.observe_command(Value::object(), hub.state,
                                             J(R"({"type":"story.mark_script_read","node_id":"wake"})"),
                                             J(R"({"success":true})"));
  // The front story is n_gated. Reading wake in a script must not use it up, although its
  // conditions are now met.
  EXPECT_TRUE(other.empty());
  // One that names nothing consumes the front story.
  Value read = hub.mainline.observe_command(Value::object(), hub.state, J(R"({"type":"story.skip_script"})"),
                                            J(R"({"success":true})"));
  EXPECT_EQ(read["result"]["current_node_id"], "n_gated");
  // The observer was called directly and not through dispatch, so its effects have to be applied
  // by hand before the queue can be checked.
  hub.apply(read["effects"]);
  EXPECT_EQ(hub.pending(), J(R"(["n_plain_gated","ghost"])"));

  r = hub.dispatch(ADVANCE);  // no own blocked texts: the default ones
  EXPECT_EQ(r["title"], "还缺关键条件");
  hub.state["inventory"] = J(R"({"rice":1})");
  // One rice meets the condition of n_plain_gated, and reading it brings ghost to the front for
  // the next advance.
  hub.dispatch(ADVANCE);
  r = hub.dispatch(ADVANCE);
  EXPECT_EQ(r["title"], "纪事缺页");
  // The refusal names the id that has no node, which points at the faulty entry in the story data.
  EXPECT_EQ(r["pending_story_id"], "ghost");
}

TEST(Chapter1MainlineFlowSystemTest, QuestAlreadyDoneIsCaughtByReconcile) {
  // The quest of b2 is already done before b2 begins. Reading wake activates b2, the reconcile in
  // the same dispatch finds the finished quest, and the flow moves straight on to b3.
  Hub hub(R"({"beats":[{"id":"b1","intro_story_ids":["wake"],"next_beat_id":"b2"},
                       {"id":"b2","quest_id":"sell_first_harvest","next_beat_id":"b3"},
                       {"id":"b3","requires_command":true,"activation_effects":{"set_flag":"b3_on"}}]})");
  hub.state["quest_state"]["completed_ids"] = J(R"(["sell_first_harvest"])");
  hub.dispatch(ADVANCE);
  EXPECT_EQ(hub.beat(), "b3");
  EXPECT_EQ(hub.phase(), "choice_active");
  // A quest completion leaves the new beat's activation block in the flow; the
  // next mainline command takes it.
  EXPECT_FALSE(hub.state["story_flags"].contains("b3_on"));
  // Any mainline command that succeeds takes the waiting block with it, even one that completes
  // the very beat the block belongs to.
  hub.dispatch(J(R"({"type":"mainline.complete_beat"})"));
  EXPECT_TRUE(hub.state["story_flags"]["b3_on"].get<bool>());
  // The block is emptied in the same step that applies it, so a further command cannot apply it
  // twice.
  EXPECT_EQ(hub.state["mainline_flow"]["_pending_activation_effects"], Value::object());

  // A quest done only through its flags is not caught by the reconcile.
  Hub flags_only(R"({"beats":[{"id":"b2","quest_id":"plant_first_field"}]})");
  flags_only.state["story_flags"]["first_field_planted"] = true;
  // An empty answer means no change: the flag named by the quest is set, but completed_ids does
  // not list the quest.
  EXPECT_TRUE(flags_only.mainline.reconcile_state(flags_only.state).empty());
  EXPECT_EQ(flags_only.phase(), "task_active");
}

TEST(Chapter1MainlineFlowSystemTest, MigrationOfSavesWithoutAFlow) {
  // The last element is not an object and must be passed over, so the chapter has four beats and
  // four is the largest completed count expected below.
  const char* beats = R"({"beats":[
    {"id":"beat_wake","intro_story_ids":["wake"],"next_beat_id":"beat_shed"},
    {"id":"beat_shed","quest_id":"build_worker_shed","next_beat_id":"beat_sale"},
    {"id":"beat_sale","quest_id":"sell_first_harvest","next_beat_id":"beat_order"},
    {"id":"beat_order","intro_story_ids":["n_end"],"quest_id":"complete_first_order"},
    "not a beat"]})";
  const Chapter1MainlineFlowSystem mainline(J(beats), J(NODES), J(QUESTS));
  // An old save is placed by the furthest quest its flags prove. first_trade_sale covers the sale
  // beat, so the three beats up to it count as completed and beat_order starts with its intro
  // waiting. The wall flag reaches only the shed beat: two completed, beat_sale active. With no
  // clue at all the flow starts at beat_shed, with nothing marked completed.
  struct Row {
    const char* name;
    const char* state;
    const char* active;
    const char* phase;
    size_t completed;
    const char* reason;
  } rows[] = {
      {"old sale flag", R"({"story_flags":{"first_trade_sale":true}})", "beat_order", "story_pending", 3,
       "legacy quest flags inferred completed mainline beats"},
      {"old wall flag", R"({"story_flags":{"cement_wall_started":true}})", "beat_sale", "task_active", 2,
       "legacy quest flags inferred completed mainline beats"},
      {"nothing known", R"({})", "beat_shed", "task_active", 0,
       "legacy quest_state inferred active mainline beat"},
      {"first hour over", R"({"story_flags":{"chapter1_first_hour_complete":true}})", "", "complete", 4,
       "chapter1_first_hour_complete flag mapped to completed mainline flow"},
      {"flow without beat", R"({"mainline_flow":{"active_beat_id":"","phase":"task_active"},
                                 "quest_state":{"completed_ids":["complete_first_order"]}})",
       "", "complete", 4, "legacy quest flags inferred completed mainline beats"},
  };
  for (const Row& row : rows) {
    const Value state = J(row.state);
    // A save without a flow passes an empty object here; one with a flow but no active beat goes
    // through the same migration.
    const Value flow = mainline.ensure_state_defaults(get_dict(state, "mainline_flow"), state);
    EXPECT_EQ(flow["active_beat_id"], row.active) << row.name;
    EXPECT_EQ(flow["phase"], row.phase) << row.name;
    EXPECT_EQ(flow["completed_beat_ids"].size(), row.completed) << row.name;
    // A migration leaves exactly one entry in the log, with the reason the position was chosen.
    ASSERT_EQ(flow["migration_log"].size(), 1u) << row.name;
    EXPECT_EQ(flow["migration_log"][0]["reason"], row.reason) << row.name;
  }

  // A stored flow is normalised, not migrated.
  const Value stored =
      J(R"({"mainline_flow":{"active_beat_id":"beat_shed","phase":"task_active","active_quest_id":"x",
                             "pending_story_ids":"bad","selected_branches":[],"revision":9}})");
  const Value flow = mainline.ensure_state_defaults(stored["mainline_flow"], stored);
  EXPECT_EQ(flow["revision"], 1);
  // The quest is taken from the beat, so the stored x does not survive.
  EXPECT_EQ(flow["active_quest_id"], "build_worker_shed");
  EXPECT_TRUE(flow["pending_story_ids"].is_array() && flow["selected_branches"].is_object());
  EXPECT_TRUE(flow["migration_log"].empty());
  const Value odd =
      J(R"({"mainline_flow":{"active_beat_id":"beat_shed","phase":"dreaming","active_quest_id":"x"}})");
  // A phase that is not known becomes complete rather than a guess at another one, and the quest
  // is cleared because it belongs to the task phase only.
  EXPECT_EQ(mainline.ensure_state_defaults(odd["mainline_flow"], odd)["phase"], "complete");
  EXPECT_EQ(mainline.ensure_state_defaults(odd["mainline_flow"], odd)["active_quest_id"], "");

  // The read model keeps its stage id empty for a beat without one.
  const Value model = mainline.build_snapshot(stored);
  EXPECT_EQ(model["stage_id"], "");
  EXPECT_EQ(model["current_beat"]["quest_id"], "build_worker_shed");
  EXPECT_EQ(model["pending_story_id"], "");
}

// The preview of reading the waiting story reads a stored flow in place where
// it is in form for that read; whatever is stored, it answers as it does over
// the flow brought to form.
TEST(Chapter1MainlineFlowSystemTest, TheStoryPreviewAnswersAsOverTheFlowInForm) {
  // The same chapter as in the migration test, so rows without a usable flow land on beat_order
  // with n_end to read.
  const char* beats = R"({"beats":[
    {"id":"beat_wake","intro_story_ids":["wake"],"next_beat_id":"beat_shed"},
    {"id":"beat_shed","quest_id":"build_worker_shed","next_beat_id":"beat_sale"},
    {"id":"beat_sale","quest_id":"sell_first_harvest","next_beat_id":"beat_order"},
    {"id":"beat_order","intro_story_ids":["n_end"],"quest_id":"complete_first_order"}]})";
  const Chapter1MainlineFlowSystem mainline(J(beats), J(NODES), J(QUESTS));
  const Value read = J(R"({"type":"mainline.consume_story"})");
  // The rows mix flows that can be read in place with ones that cannot. Reading is allowed while a
  // choice waits as well as while a story does, provided the front story's conditions hold. A
  // stories field that is not a list counts as nothing to read.
  struct Row {
    const char* name;
    const char* state;
    bool available;
  } rows[] = {
      {"a story waiting", R"({"mainline_flow":{"active_beat_id":"beat_wake","phase":"story_pending",
          "pending_story_ids":["wake"]}})",
       true},
      {"a choice waiting", R"({"mainline_flow":{"active_beat_id":"beat_wake","phase":"choice_active",
          "pending_story_ids":["wake"],"extra":1}})",
       true},
      {"behind its gate", R"({"mainline_flow":{"active_beat_id":"beat_wake","phase":"story_pending",
          "pending_story_ids":["n_gated"]}})",
       false},
      {"a task", R"({"mainline_flow":{"active_beat_id":"beat_shed","phase":"task_active"}})", false},
      {"an odd phase", R"({"mainline_flow":{"active_beat_id":"beat_wake","phase":"dreaming",
          "pending_story_ids":["wake"]}})",
       false},
      {"stories not a list", R"({"mainline_flow":{"active_beat_id":"beat_wake","phase":"story_pending",
          "pending_story_ids":"wake"}})",
       false},
      {"no flow, an old save", R"({"story_flags":{"first_trade_sale":true}})", true},
      {"a flow without its beat", R"({"mainline_flow":{"phase":"story_pending","pending_story_ids":["wake"]},
          "story_flags":{"first_trade_sale":true}})",
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Value state = J(row.state);
    Value in_form = state;
    // Bringing the flow to form first gives the reference answer. A difference from it would mean
    // that the quick read skips a repair which matters to the preview.
    in_form["mainline_flow"] = mainline.ensure_flow(state);
    const Value preview = mainline.preview(state, read);
    EXPECT_EQ(compact_json(preview), compact_json(mainline.preview(in_form, read)));
    // Checked besides the comparison, because two previews that are wrong in the same way would
    // still be equal.
    EXPECT_EQ(get_bool(preview, "available"), row.available);
  }
}

TEST(Chapter1MainlineFlowSystemTest, CommandBeatWithEvidenceAlreadyPresentCompletesOnItsIntro) {
  // The beat wants both an intro and a command, but its evidence comes from the raid state set
  // just below, so nothing is left to do once the intro has been read.
  Hub hub(R"({"beats":[{"id":"beat_prepare_first_defense","title":"备防","intro_story_ids":["wake"],
                         "required_evidence_ids":["defense_prepared"],"requires_command":true,"next_beat_id":"b2",
                         "completion_effects":{"set_flag":"ready"}},
                       {"id":"b2","requires_command":true,"activation_effects":{"set_flag":"b2_on"}}]})");
  hub.state["manor"] = J(R"({"night_raid":{"prepared":true}})");
  const Value r = hub.dispatch(ADVANCE);
  EXPECT_EQ(r["title"], "醒来");  // the story's narration stays
  EXPECT_EQ(hub.beat(), "b2");
  // The branch is the action_id of the entry derived from the raid state, although the player sent
  // no such command here.
  EXPECT_EQ(hub.state["mainline_flow"]["selected_branches"]["beat_prepare_first_defense"],
            "prepare_night_defense");
  // The completion effects of the first beat and the activation block of the second both land in
  // this one dispatch.
  EXPECT_TRUE(hub.state["story_flags"]["ready"].get<bool>());
  EXPECT_TRUE(hub.state["story_flags"]["b2_on"].get<bool>());
}

TEST(Chapter1MainlineFlowSystemTest, ChoiceEvidenceAndProfitNarration) {
  // The beat has both required evidence and choices. Its choice is therefore not made by a button:
  // it is read from the choice_id of the evidence entry.
  Hub hub(R"({"beats":[{"id":"beat_market_strategy_choice","required_evidence_ids":["ticket_closed"],
                         "choice_story_ids":{"steady_people":"n_share","short_grain":"n_hoard"}}]})");
  EXPECT_EQ(hub.phase(), "choice_active");
  // Writes the entry straight into the state, since no rule in this hub records
  // market.close_ticket. The command sent afterwards only makes the observer look.
  auto record = [&hub](const char* choice) {
    Value entry{{"id", "ticket_closed"},
                {"beat_id", "beat_market_strategy_choice"},
                {"recorded_during_beat_id", "beat_market_strategy_choice"},
                {"choice_id", choice},
                {"source_command", "market.close_ticket"},
                {"payload", J(R"({"profit_wen":-120})")},
                {"title", ""}};
    hub.state["gameplay_evidence"]["entries"].push_back(entry);
  };
  // A choice the beat does not offer leaves it waiting.
  record("fly_away");
  hub.dispatch(J(R"({"type":"market.close_ticket"})"));
  EXPECT_EQ(hub.phase(), "choice_active");

  // The entry with the unknown choice is still there; the newer one is the one that counts.
  record("short_grain");
  const Value r = hub.dispatch(J(R"({"type":"market.close_ticket"})"));
  EXPECT_EQ(r["mainline_choice_id"], "short_grain");
  // The -120 in the text comes from profit_wen in the entry's payload, sign included.
  EXPECT_EQ(r["body"], "粮契按真实行情平仓，盈亏 -120 文已经落进钱袋，主线据此继续。");
  EXPECT_EQ(hub.pending(), J(R"(["n_hoard"])"));
  EXPECT_EQ(hub.state["mainline_flow"]["selected_branches"]["beat_market_strategy_choice"], "short_grain");
}

// A file that cannot be read or parsed gives an empty object, so the failure shows up in the
// checks of the calling test.
Value packaged(const char* name) {
  const auto text = files::read_text(std::string(TOLVASH_TEST_RES_DIR) + "/ui/gameplay/data/" + name);
  const auto parsed = parse_json(text.value_or(""));
  return parsed.has_value() ? *parsed : Value::object();
}

// The packaged first hour, played by doing what each beat waits for.
TEST(Chapter1MainlineFlowSystemTest, PackagedFirstHourPlaysThrough) {
  const Value beats = packaged("chapter1_mainline_beats.json");
  const Value rules = packaged("chapter1_evidence_rules.json");
  Hub hub(beats, packaged("chapter1_story_nodes.json"), rules);
  // Returns an empty object when no rule has the id, which the loop below reports as evidence that
  // nothing can record.
  auto rule_for = [&rules](const std::string& id) {
    for (const Value& r : rules["rules"]) {
      if (get_string(r, "id") == id) return r;
    }
    return Value::object();
  };
  // Turns a rule into a command that fulfils it: the match fields become the command's own, and
  // result_match is handed over as the result of a command that neither module settles.
  auto perform = [&hub](const Value& rule) {
    Value command = get_dict(rule, "match");
    command["type"] = get_string(rule, "source_command");
    // The evidence module settles this command itself, so it is sent with its page, as in the beat
    // run above.
    if (command["type"] == "weather_market.investigate") command["origin"] = "grain_market_page";
    return hub.dispatch(command, Value::object(), get_dict(rule, "result_match"));
  };
  int steps = 0;
  // The limit of 200 steps ends the loop if the data ever goes round in a circle; the checks after
  // the loop then fail instead of the test hanging.
  while (hub.phase() != "complete" && ++steps < 200) {
    const Value beat = hub.mainline.beat_for_id(hub.beat());
    const std::string phase = hub.phase();
    if (phase == "story_pending") {
      const Value r = hub.dispatch(ADVANCE);
      ASSERT_TRUE(get_bool(r, "success")) << hub.beat() << ": " << get_string(r, "title");
    } else if (phase == "task_active") {
      // The list is copied and extended, because the hub replaces quest_state as a whole and
      // earlier completed ids have to stay in it.
      Value quests = hub.state["quest_state"];
      quests["completed_ids"].push_back(hub.state["mainline_flow"]["active_quest_id"]);
      hub.dispatch(J(R"({"type":"quest.stand_in"})"), Value{{"quest_state", quests}});
    } else if (Chapter1MainlineFlowSystem::requires_evidence(beat)) {
      // This branch comes before the one for choices, since a beat with both takes its choice from
      // evidence and refuses a direct one. The ids are resolved through the branch chosen earlier,
      // which may belong to another beat.
      const Value ids = Chapter1MainlineFlowSystem::effective_required_ids(beat, hub.state["mainline_flow"]);
      ASSERT_FALSE(ids.empty()) << hub.beat();
      const std::string before = hub.beat();
      for (const Value& id : ids) {
        const Value rule = rule_for(id.get<std::string>());
        ASSERT_FALSE(rule.empty()) << "no rule records " << id;
        perform(rule);
        // Outside sequence and all, the first piece of evidence should settle the beat. Going on
        // would send commands meant for a beat that is no longer active. A sequence depends on the
        // ids being performed in their listed order.
        if (get_string(beat, "evidence_policy") != "sequence" && get_string(beat, "evidence_policy") != "all")
          break;
      }
      // Either the next beat has begun or this one has a completion story to read. If neither is
      // true, its evidence was not accepted and the loop would only repeat itself.
      ASSERT_TRUE(hub.beat() != before || hub.phase() != "choice_active")
          << before << " waits after its evidence";
    } else if (non_empty(beat, "choice_story_ids")) {
      // Takes the first branch listed, so the run covers one path through the chapter and not
      // every branch.
      const std::string choice = beat["choice_story_ids"].items().begin().key();
      ASSERT_TRUE(get_bool(hub.dispatch(Value{{"type", "mainline.resolve_choice"}, {"choice_id", choice}}),
                           "success"));
    } else {
      ASSERT_TRUE(get_bool(hub.dispatch(J(R"({"type":"mainline.complete_beat"})")), "success")) << hub.beat();
    }
  }
  EXPECT_EQ(hub.beat(), "beat_chapter1_hour_end");
  // Equal counts show that no beat was skipped on the way, the final one included.
  EXPECT_EQ(hub.state["mainline_flow"]["completed_beat_ids"].size(), beats["beats"].size());
  EXPECT_TRUE(get_bool(hub.state["story_flags"], "chapter1_first_hour_complete"));
  EXPECT_TRUE(get_bool(hub.state["unlocks"], "market"));
}

TEST(Chapter1MainlineFlowSystemTest, PackagedBeatsAreWellFormed) {
  const auto beats = parse_json(
      files::read_text(std::string(TOLVASH_TEST_RES_DIR) + "/ui/gameplay/data/chapter1_mainline_beats.json")
          .value_or(""));
  ASSERT_TRUE(beats.has_value());
  // Empty nodes and quests are enough, because this test looks only at the beats and at how they
  // link.
  const Chapter1MainlineFlowSystem mainline(*beats, Value::object(), Value::object());
  const Value first = mainline.initial_state();
  EXPECT_FALSE(get_string(first, "active_beat_id").empty());
  std::set<std::string> ids;
  // All ids are gathered before any link is checked, since a beat usually points to one that comes
  // later in the list.
  for (const Value& beat : (*beats)["beats"]) ids.insert(get_string(beat, "id"));
  // Several of these ids are also used in the fixtures above; renaming one in the data would leave
  // those tests covering a beat that the chapter no longer has.
  for (const char* named :
       {"beat_weather_market_plan", "beat_market_strategy_choice", "beat_rain_market_collapse",
        "beat_tomato_table", "beat_prepare_first_defense", "beat_survive_first_raid"}) {
    EXPECT_TRUE(ids.count(named)) << named;
  }
  for (const Value& beat : (*beats)["beats"]) {
    const std::string next = get_string(beat, "next_beat_id");
    // A beat without a next id is a valid end of the chapter. One that names an unknown id would
    // strand the player there.
    if (!next.empty()) {
      EXPECT_TRUE(ids.count(next)) << get_string(beat, "id") << " -> " << next;
    }
  }
}

// --- On the hub's command road --------------------------------------------------
std::unique_ptr<GameDataCenter> make_hub() {
  const Value beats = J(R"({"beats":[
    {"id":"beat_weather_market_plan","title":"天象与粮价","requires_command":true,
     "required_evidence_ids":["weather_market_checked"],"completion_story_ids":["ledger"],
     "completion_effects":{"set_flag":"prices_known"},"next_beat_id":"beat_next"},
    {"id":"beat_next","requires_command":true}]})");
  const Value nodes = J(R"({"nodes":[{"id":"ledger","title":"粮账定计","text":"粮价写上了账。"}]})");
  const Value rules = J(R"({"rules":[{"id":"weather_market_checked","beat_id":"beat_weather_market_plan",
                                      "source_command":"weather_market.investigate",
                                      "payload_from_result":["wheat_price"]}]})");
  // Only the three modules these tests need are supplied to the hub.
  GameModules modules;
  modules.mainline = std::make_unique<Chapter1MainlineFlowSystem>(beats, nodes, Value::object());
  modules.evidence = std::make_unique<GameplayEvidenceRegistry>(rules);
  modules.interruption_stack = std::make_unique<MainlineInterruptionStack>();
  Value state =
      J(R"({"calendar_clock":{"absolute_day":3,"shichen":2},"story_flags":{},"unlocks":{"market":true},
                      "market":{"price_history":[{"wheat_price":36}]},"quest_state":{"completed_ids":[]}})");
  // The modules are asked for their starting records here because the last line moves them into
  // the hub, after which these pointers are empty.
  state["mainline_flow"] = modules.mainline->ensure_state_defaults(modules.mainline->initial_state(), state);
  state["gameplay_evidence"] = modules.evidence->initial_state();
  state["mainline_interruption_stack"] = modules.interruption_stack->initial_state();
  return std::make_unique<GameDataCenter>(std::move(modules), std::move(state));
}

// Repeats the evidence step on the real hub, to show that its own order of observers also lets
// evidence and mainline meet within one dispatch.
TEST(MainlineHubRoadTest, InvestigationEvidenceCompletesTheBeatInTheSameDispatch) {
  auto hub = make_hub();
  EXPECT_EQ(hub->state()["mainline_flow"]["phase"], "choice_active");
  const Value result = hub->dispatch(J(R"({"type":"weather_market.investigate","origin":"grain_market_page",
                                           "action_id":"inspect_weather_and_price"})"));
  ASSERT_TRUE(get_bool(result, "success")) << canonical_json(result);
  EXPECT_EQ(result["phase"], "story_pending");  // copied from the mainline's follow-up
  const Value& state = hub->state();
  EXPECT_EQ(state["gameplay_evidence"]["entries"].size(), 1u);
  EXPECT_EQ(state["gameplay_evidence"]["entries"][0]["payload"]["wheat_price"], 36);
  EXPECT_EQ(state["mainline_flow"]["pending_story_ids"], J(R"(["ledger"])"));
  EXPECT_TRUE(get_bool(state["story_flags"], "prices_known"));

  const Value advanced = hub->dispatch(J(R"({"type":"story.advance"})"));
  EXPECT_TRUE(get_bool(advanced, "advanced"));
  EXPECT_EQ(hub->state()["mainline_flow"]["active_beat_id"], "beat_next");
  EXPECT_EQ(hub->state()["current_node_id"], "ledger");

  // A refused investigation records nothing.
  const Value refused =
      hub->dispatch(J(R"({"type":"weather_market.investigate","origin":"grain_market_page"})"));
  // beat_weather_market_plan is over by now and the command names no action, so it is refused and
  // the entry count stays at 1.
  EXPECT_EQ(refused["title"], "时机未到");
  EXPECT_EQ(hub->state()["gameplay_evidence"]["entries"].size(), 1u);
}

TEST(MainlineHubRoadTest, PendingEventIsRecordedAgainstTheRunningMainline) {
  auto hub = make_hub();
  // The event arrives through plain effects and not through a command, so the recording has to
  // work on that road as well.
  hub->apply_effects(J(
      R"({"chapter1_longform_change":{"chapter1_phase":{"pending_event":{"id":"refugees","title":"流民叩门"}}}})"));
  const Value& stack = hub->state()["mainline_interruption_stack"];
  ASSERT_EQ(stack["entries"].size(), 1u) << canonical_json(stack);
  // The entry keeps the beat that was running when the event came up, and the day, 3, is taken
  // from the hub's calendar.
  EXPECT_EQ(stack["entries"][0]["saved_beat_id"], "beat_weather_market_plan");
  EXPECT_EQ(stack["entries"][0]["created_day"], 3);
}

}  // namespace
}  // namespace tv
