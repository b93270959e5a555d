/*
 * Checks how the effect of one game command is measured and reported. A subset of the state is
 * taken before the command, compared with the whole state after it, and the resulting record of
 * before, after and delta values is attached to the command's result. Table rows cover the single
 * sections of that record, and a played game shows that the subset gives the module observers the
 * same answers as the whole sections do. The last tests cover what follows a command: quest and
 * mainline follow-ups, the order in which the two are reconciled, and the interruption stack. The
 * subset has to be taken first, because effects change the state in place.
 */
#include "ui/gameplay/core/ResultChanges.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestModules.h"
#include "engine/core/Files.h"
#include "engine/core/Value.h"
#include "ui/gameplay/core/CommonEffectAppliers.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/GameModules.h"
#include "ui/gameplay/core/StoryLogAppliers.h"
#include "ui/gameplay/longform/IChapter1LongformSystem.h"
#include "ui/gameplay/mainline/Chapter1MainlineFlowSystem.h"
#include "ui/gameplay/run/IRunLifecycleSystem.h"
#include "ui/gameplay/xinhuo/IXinhuoSystem.h"

namespace tv {
namespace {

// Dereferences the parse result unchecked, so the text handed in must be well-formed JSON.
Value J(const char* text) { return *parse_json(text); }

// Canonical text makes a whole record comparable in one string. It keeps the order of the members,
// so before, after and delta must stand in that order in the expected texts. It also writes a real
// 0.0 as 0, so a test that cares about the kind of number has to ask the value itself.
std::string C(const Value& v) { return canonical_json(v); }

// One settled command: drink from the pool, overspend the purse, use up one
// item and gain another, and open an unlock that brings a member home.
TEST(ResultChangesTest, OneCommandShowsWaterDebtInventoryAndUnlockedMember) {
  Value state = J(R"({
    "day": 3, "hours_passed": 10, "water": 5, "energy": 40,
    "calendar_clock": {"absolute_day": 3, "shichen": 10},
    "inventory": {"clean_water": 2, "dirty_water": 3, "cloth": 1},
    "market": {"silver_wen": 500, "unpaid_silver": 0},
    "economy": {"daily_water_need": 2, "food_days": 0.0, "water_days": 2.5},
    "unlocks": {"old": true},
    "roster": {"owned_member_ids": ["vuz"], "member_states": {}},
    "squad": {"active_member_ids": ["vuz"], "positions": {"1": "vuz"}, "morale": 60}
  })");
  // Taken before the context is made, since the appliers below write into this same state and the
  // earlier figures would be gone afterwards.
  const Value before = ResultChanges::build_before_state_subset(state);
  EXPECT_FALSE(has(before, "roster"));  // only the listed sections are measured
  // The state above has no threat section, yet the subset gives an empty-handed reader an object
  // for it, so a reader need not test for the section first.
  EXPECT_TRUE(before["threat"].is_object());

  // The context works on the state itself, not on a copy. The two hooks play the roster and squad
  // modules, so no hub is needed here.
  EffectApplyContext ctx(state);
  ctx.hooks.roster_reconcile_story_unlocks = [](Value& s) {
    // Answers an empty list until the unlock stands true in the state. The member can therefore
    // join through this hook only when the unlock has been written before the hook runs.
    if (!get_bool(dict_ref(s, "unlocks"), "unlock_doz")) return Value::array();
    s["roster"]["owned_member_ids"].push_back("doz");
    // The ids returned are the members who have just come, not the whole roster.
    return J(R"(["doz"])");
  };
  ctx.hooks.squad_apply_change = [](Value& s, const Value& change) {
    // Replaces each named squad member whole. A change of positions must thus carry the places
    // that are to stay, such as vuz at 1, as well as the new one.
    for (const auto& [k, v] : change.items()) s["squad"][k] = v;
  };
  // Three water are drunk: both clean ones go, then one of the three dirty ones, which leaves 0
  // and 2. The pool goes from 5 to 2 to match.
  CommonEffectAppliers::apply_resource_change(ctx, J(R"({"water": -3, "energy": -5})"));
  CommonEffectAppliers::apply_currency_change(ctx, J(R"({"silver_wen": -700})"));
  CommonEffectAppliers::apply_inventory_change(ctx, J(R"({"cloth": -1, "wood_bundle": 2})"));
  StoryLogAppliers::apply_unlock(ctx, Value("unlock_doz"));
  // None of the effects above moves time, so the clock is set by hand, together with the plain day
  // and hour figures. From day 3, shichen 10 to day 4, shichen 2 is one day of 12 shichen less 8,
  // so 4 have passed.
  state["calendar_clock"] = J(R"({"absolute_day": 4, "shichen": 2})");
  state["day"] = 4;
  state["hours_passed"] = 2;

  // The earlier side is the subset and the later side is the whole live state, which by now holds
  // all the effects and the new clock.
  const Value changes = ResultChanges::build_result_changes(before, state);
  // Water: clean water taken first, the pool mirror follows.
  EXPECT_EQ(C(changes["inventory"]["clean_water"]), R"({"before":2,"after":0,"delta":-2})");
  EXPECT_EQ(C(changes["inventory"]["dirty_water"]), R"({"before":3,"after":2,"delta":-1})");
  EXPECT_EQ(C(changes["resources"]["water"]), R"({"before":5,"after":2,"delta":-3})");
  // The 2 water left over a daily need of 2 last 1 day. Before, 5 over 2 gave the 2.5 stored in
  // the economy, so the delta is -1.5.
  EXPECT_EQ(C(changes["water_days"]), R"({"before":2.5,"after":1,"delta":-1.5})");
  // Debt: the purse stops at 0; the rest is booked, not shown as silver.
  EXPECT_EQ(C(changes["silver_wen"]), R"({"before":500,"after":0,"delta":-500})");
  // The cost of 700 against a purse of 500 leaves 200 owed. The silver record shows a delta of
  // -500, so the debt has to be read from the market.
  EXPECT_EQ(get_int(state["market"], "unpaid_silver"), 200);
  // Inventory: a used-up item shows after 0, a new item before 0.
  EXPECT_EQ(C(changes["inventory"]["cloth"]), R"({"before":1,"after":0,"delta":-1})");
  EXPECT_EQ(C(changes["inventory"]["wood_bundle"]), R"({"before":0,"after":2,"delta":2})");
  // The unlock and the member it brought.
  EXPECT_EQ(C(changes["unlocks"]), R"(["unlock_doz"])");
  // The new member takes the next free place, after vuz at 1.
  EXPECT_EQ(state["squad"]["positions"]["2"], "doz");
  EXPECT_EQ(state["roster"]["member_states"]["doz"], "active");
  // Resting over midnight.
  EXPECT_EQ(C(changes["clock"]),
            R"({"elapsed_shichen":4,"days_advanced":1,)"
            R"("before":{"absolute_day":3,"shichen":10},"after":{"absolute_day":4,"shichen":2}})");
  // The day is also measured as a plain figure among the resources, beside the clock's own record.
  EXPECT_EQ(C(changes["resources"]["day"]), R"({"before":3,"after":4,"delta":1})");
  EXPECT_EQ(C(changes["resources"]["energy"]), R"({"before":40,"after":35,"delta":-5})");
  // The squad did gain a position, and even that makes no squad entry in the changes.
  EXPECT_FALSE(has(changes, "squad"));  // morale did not move

  // Lent or handed over (the hub's own, made for the result alone), the result reads the same.
  for (const bool handed_over : {false, true}) {
    SCOPED_TRACE(handed_over ? "handed over" : "lent");
    const auto attach = [&](Value& into) {
      if (handed_over) {
        // Hands over a temporary copy, so that changes itself stays whole for the comparisons
        // below and for the next attach.
        ResultChanges::attach_changes(into, Value(changes));
      } else {
        ResultChanges::attach_changes(into, changes);
      }
    };
    // A result with no unlocks of its own gets the list lifted from the changes to its top level.
    Value result = J(R"({"success": true})");
    attach(result);
    EXPECT_EQ(C(result["unlocks"]), R"(["unlock_doz"])");
    EXPECT_EQ(result["changes"], changes);
    // A result that already names its unlocks keeps its own list. It still gets the full record
    // under changes, where the measured unlocks can be read.
    Value own = J(R"({"unlocks": ["mine"]})");
    attach(own);
    EXPECT_EQ(C(own["unlocks"]), R"(["mine"])");
    EXPECT_EQ(own["changes"], changes);
  }
}

TEST(ResultChangesTest, NothingChangedStillHasTheAlwaysPresentKeys) {
  const Value state = J(R"({"market": {"silver_wen": 10}, "inventory": {"cloth": 1}, "day": 2,
                            "calendar_clock": {"absolute_day": 2, "shichen": 3}})");
  // The same state serves as both sides, so whatever shows up here is there without any change.
  // Silver, food days and water days report a delta of 0, and the grouped sections come out as
  // empty containers. The clock, squad, tech, venture and threat keys are absent, as an unmoved
  // section of that sort leaves no key.
  const Value changes =
      ResultChanges::build_result_changes(ResultChanges::build_before_state_subset(state), state);
  EXPECT_EQ(C(changes), R"({"resources":{},"silver_wen":{"before":10,"after":10,"delta":0},"inventory":{},)"
                        R"("npc":{},"farm":{},"population":{},"buildings":{},"storage":{},"unlocks":[],)"
                        R"("food_days":{"before":0,"after":0,"delta":0},)"
                        R"("water_days":{"before":0,"after":0,"delta":0}})");
  EXPECT_TRUE(changes["food_days"]["before"].is_number_float());  // a missing figure counts 0.0
}

// One row of the table below: two states and the single entry of the changes record that they
// should lead to.
struct DomainCase {
  // Becomes part of the test's name, so it must be unique in the table and made of letters, digits
  // and underscores, as GoogleTest asks.
  const char* name;
  const char* before;  // whole before-state (the subset is taken from it)
  const char* after;
  const char* key;       // key of the changes record
  const char* expected;  // its value; "" means the key must be absent
};

class ResultChangesDomains : public ::testing::TestWithParam<DomainCase> {};

TEST_P(ResultChangesDomains, BuildsEntry) {
  const DomainCase& c = GetParam();
  const Value changes =
      ResultChanges::build_result_changes(ResultChanges::build_before_state_subset(J(c.before)), J(c.after));
  // An absent key is a result of its own, different from an empty object, so such rows must end
  // here and not reach the comparison.
  if (std::string(c.expected).empty()) {
    EXPECT_FALSE(has(changes, c.key)) << c.name << ": " << C(changes);
  } else {
    // Ends the row when the key is missing, because the const value is indexed by that key next
    // and must hold it.
    ASSERT_TRUE(has(changes, c.key)) << c.name;
    // The expected text is parsed and written again in canonical form, so its spacing and line
    // breaks do not matter, while the order of its members does.
    EXPECT_EQ(C(changes[c.key]), C(J(c.expected))) << c.name;
  }
}

// Some rows need working out. In the out-of-range clock, day 0 becomes 1, shichen -3 becomes 0 and
// 14 becomes 11, so 12 + 11 = 23 have passed. Plots are recorded by id: plot 2 is unchanged and
// left out, and plot 3 is new, so its earlier stage is null. A building missing before counts as
// 0, so gate at 0 gives no record. The research record names irrigation although the later state
// has no current research. Of the unlocks, b turned true and counts, while c holds a text and does
// not.
const DomainCase kDomainCases[] = {
    {"new_scalar_before_is_real_zero", R"({})", R"({"gut_risk": 4})", "resources",
     R"({"gut_risk": {"before": 0.0, "after": 4, "delta": 4.0}})"},
    {"clock_going_back_adds_nothing", R"({"calendar_clock": {"absolute_day": 5, "shichen": 1}})",
     R"({"calendar_clock": {"absolute_day": 2, "shichen": 1}})", "clock", ""},
    {"clock_same_moment_adds_nothing", R"({"calendar_clock": {"absolute_day": 5, "shichen": 1}})",
     R"({"calendar_clock": {"absolute_day": 5, "shichen": 1}})", "clock", ""},
    {"clock_out_of_range_brought_to_form", R"({"calendar_clock": {"absolute_day": 0, "shichen": -3}})",
     R"({"calendar_clock": {"absolute_day": 2, "shichen": 14}})", "clock",
     R"({"elapsed_shichen": 23, "days_advanced": 1, "before": {"absolute_day": 1, "shichen": 0},
         "after": {"absolute_day": 2, "shichen": 11}})"},
    {"clock_missing_reads_day_one", R"({})", R"({"calendar_clock": {"shichen": 5}})", "clock",
     R"({"elapsed_shichen": 5, "days_advanced": 0, "before": {"absolute_day": 1, "shichen": 0},
         "after": {"absolute_day": 1, "shichen": 5}})"},
    {"farm_plot_keys_and_selection",
     R"({"farm": {"selected_plot_id": 1, "plots": [{"id": 1, "state": "tilled", "crop_id": ""},
                                                    {"id": 2, "state": "grow"}]}})",
     R"({"farm": {"selected_plot_id": 2.0, "plots": [{"id": 1, "state": "planted", "crop_id": "radish"},
                                                      {"id": 2, "state": "grow"}, {"id": 3, "stage": 1}]}})",
     "farm",
     R"({"selected_plot_id": {"before": 1, "after": 2.0},
         "plots": {"1": {"state": {"before": "tilled", "after": "planted"},
                         "crop_id": {"before": "", "after": "radish"}},
                   "3": {"stage": {"before": null, "after": 1}}}})"},
    {"storage_pairs_and_queue_size", R"({"storage": {"organized_level": 0, "processing_queue": [1]}})",
     R"({"storage": {"organized_level": 1, "processing_queue": [1, 2], "capacity_slots": 8}})", "storage",
     R"({"organized_level": {"before": 0, "after": 1}, "capacity_slots": {"before": null, "after": 8},
         "processing_queue_size": {"before": 1, "after": 2}})"},
    {"buildings_from_manor_levels", R"({"manor": {"building_levels": {"well": 1}}})",
     R"({"manor": {"building_levels": {"well": 2, "gate": 0}}})", "buildings",
     R"({"well": {"before": 1, "after": 2, "delta": 1}})"},
    {"squad_morale", R"({"squad": {"morale": 60}})", R"({"squad": {"morale": 55}})", "squad",
     R"({"morale": {"before": 60, "after": 55, "delta": -5}})"},
    {"tech_research_and_completed",
     R"({"tech_tree": {"knowledge_points": 3, "current_research_id": "irrigation", "progress": 40,
                       "completed_nodes": ["a"]}})",
     R"({"tech_tree": {"knowledge_points": 3, "current_research_id": "", "progress": 0,
                       "completed_nodes": ["a", "irrigation"]}})",
     "tech",
     R"({"research_progress": {"before": 40, "after": 0, "delta": -40, "node_id": "irrigation"},
         "completed_nodes": ["irrigation"]})"},
    {"venture_stage_and_profit",
     R"({"ventures": {"ventures": {"soap": {"stage": "clue", "monthly_profit_wen": 0}}}})",
     R"({"ventures": {"ventures": {"soap": {"stage": "research", "monthly_profit_wen": 300},
                                   "salt": {"stage": ""}}}})",
     "venture",
     R"({"stages": {"soap": {"before": "clue", "after": "research"}},
         "monthly_profit_wen": {"soap": {"before": 0, "after": 300, "delta": 300}}})"},
    {"threat_four_keys_only", R"({"threat": {"bandit_threat": 10, "liu_pressure": 1}})",
     R"({"threat": {"bandit_threat": 15, "liu_pressure": 9}})", "threat",
     R"({"bandit_threat": {"before": 10, "after": 15, "delta": 5}})"},
    {"damaged_section_counts_empty", R"({"inventory": "broken"})", R"({"inventory": {"cloth": 2}})",
     "inventory", R"({"cloth": {"before": 0, "after": 2, "delta": 2}})"},
    {"unlock_already_true_not_new", R"({"unlocks": {"a": true, "b": false}})",
     R"({"unlocks": {"a": true, "b": true, "c": "yes"}})", "unlocks", R"(["b"])"},
};

// Names each case after its row, so a failure can be found in the table by name rather than by
// index.
INSTANTIATE_TEST_SUITE_P(Rows, ResultChangesDomains, ::testing::ValuesIn(kDomainCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The before-state with every section it keeps in part given whole.
Value whole_before(const Value& state) {
  // Starts from the subset, so sections outside the list of partly kept ones have the same form on
  // both sides of a comparison. The loop then replaces the listed ones with the full sections from
  // the state.
  Value subset = ResultChanges::build_before_state_subset(state);
  for (const std::string& key : ResultChanges::before_state_module_keys()) subset[key] = get_dict(state, key);
  return subset;
}

// The subset as the command road takes it: the flags cut when the stored flow is in form.
Value road_subset(const GameModules& m, const Value& state) {
  // The form check belongs to this concrete class and not to the interface the modules hold. The
  // pointer is used without a test, so the mainline module must be of this class.
  const auto* mainline = dynamic_cast<const Chapter1MainlineFlowSystem*>(m.mainline.get());
  return ResultChanges::build_before_state_subset(state,
                                                  mainline->flow_in_form(value_ref(state, "mainline_flow")));
}

// What the changes and every observer answer from a before-state.
std::string answers(const GameModules& m, const Value& before, const Value& after, const Value& command,
                    const Value& result) {
  // Collects the answers in a fixed order. Two before-states can then be compared through one
  // string, and a difference in any single answer shows.
  Value out = Value::array();
  out.push_back(ResultChanges::build_result_changes(before, after));
  for (const GameModule* module :
       {static_cast<const GameModule*>(m.longform.get()), static_cast<const GameModule*>(m.quest.get()),
        static_cast<const GameModule*>(m.evidence.get()), static_cast<const GameModule*>(m.mainline.get()),
        static_cast<const GameModule*>(m.venture.get()), static_cast<const GameModule*>(m.xinhuo.get())}) {
    // A module that does not take part in observing is passed over, so it adds nothing to the
    // array for either side of a comparison.
    const auto* observer = dynamic_cast<const CommandObserver*>(module);
    if (observer != nullptr) out.push_back(observer->observe_command(before, after, command, result));
  }
  // Called apart from the loop because its observer takes a further callback. The callback gives a
  // constant, so it cannot itself cause a difference between two answers.
  out.push_back(m.run_lifecycle->observe_command(before, after, command, result, [] {
    return Value{{"kept", true}};
  }));
  return C(out);
}

// The subset keeps of some sections only what their readers read (the
// economy's food and water days, the quests' completed ids, the purse, the
// building levels, ...): through the packaged game played from its home bar
// (and with the mainline's flow to be worked out from the quests, as for an
// old save), the changes and every observer answer the same from it as from
// those sections whole.
// A count map's records: in the earlier map's order, then the items first
// held after; a repeated key (appended twice, as a damaged save may hold it)
// counts at its first place. Maps with the same keys in the same order pair
// each with its own place; every other pairing finds its keys by name.
TEST(ResultChangesTest, ACountMapsRecordsFollowTheEarlierOrderAndTheFirstOfARepeatedKey) {
  using Members = std::vector<std::pair<const char*, Value>>;
  auto map_of = [](const Members& members) {
    // Members appended as they stand: a repeated key is kept (add_member refuses one).
    Value out = Value::object();
    // Appends to the member list beneath the object and so goes past the key lookup, which would
    // otherwise fold a repeated key into its first place.
    for (const auto& [key, value] : members) out.get_ref<Value::object_t&>().emplace_back(key, value);
    return out;
  };
  struct Case {
    const char* name;
    Members before;
    Members after;
    const char* expected;  // the records' dump, in order
  };
  // The rows with a repeated key show the rule of the first place. Wood 1, water 2, wood 5 against
  // water 2, wood 1, wood 9 gives no record: wood is read as 1 on both sides, and the change from
  // 5 to 9 in the later place is ignored. Entries that did not change are left out, and so are
  // texts, even when they differ.
  const Case cases[] = {
      {"same keys, same order",
       {{"wood", 5}, {"water", 3}, {"clay", 1}},
       {{"wood", 7}, {"water", 3}, {"clay", 0}},
       R"({"wood":{"before":5,"after":7,"delta":2},"clay":{"before":1,"after":0,"delta":-1}})"},
      {"same keys, moved",
       {{"wood", 5}, {"water", 3}},
       {{"water", 1}, {"wood", 6}},
       R"({"wood":{"before":5,"after":6,"delta":1},"water":{"before":3,"after":1,"delta":-2}})"},
      {"one gained, one gone",
       {{"wood", 5}, {"water", 3}},
       {{"wood", 5}, {"rope", 2}},
       R"({"water":{"before":3,"after":0,"delta":-3},"rope":{"before":0,"after":2,"delta":2}})"},
      {"a repeated key changed only at its second place",
       {{"wood", 1}, {"water", 2}, {"wood", 5}},
       {{"wood", 1}, {"water", 3}, {"wood", 9}},
       R"({"water":{"before":2,"after":3,"delta":1}})"},
      {"a repeated key changed at its first place",
       {{"wood", 1}, {"wood", 2}},
       {{"wood", 4}, {"wood", 2}},
       R"({"wood":{"before":1,"after":4,"delta":3}})"},
      {"a repeated key, the later map in another order",
       {{"wood", 1}, {"water", 2}, {"wood", 5}},
       {{"water", 2}, {"wood", 1}, {"wood", 9}},
       R"({})"},
      {"a real beside a whole",
       {{"salt", 1.5}, {"wood", 2}},
       {{"salt", 1.0}, {"wood", 2}},
       R"({"salt":{"before":1.5,"after":1.0,"delta":-0.5}})"},
      {"texts are no counts", {{"note", "a"}, {"wood", 2}}, {{"note", "b"}, {"wood", 2}}, R"({})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Uses the plain dump rather than the canonical text, so the salt row can show that a real 1.0
    // stays a real in the record.
    EXPECT_EQ(ResultChanges::inventory_deltas(map_of(c.before), map_of(c.after)).dump(), c.expected);
  }
}

// Plays a real game and, at each step, takes the answers from whole sections as the yardstick for
// the answers from the subset. A reader that starts to use a member the subset does not keep makes
// the two differ at the step where that member matters.
TEST(ResultChangesTest, TheChangesAndTheObserversReadNoMoreThanTheSubsetKeeps) {
  // Set before the hub is made, so that the hub finds the test's resources from the start.
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  auto hub = GameDataCenter::new_chapter1(Value{{"weather_seed", 7}});
  const GameModules& m = hub->modules();
  // The first day as a player sends it, then nights of rest and the story.
  std::vector<Value> commands = test::first_day();
  // Adds twelve commands to the first day: six times a rest, each followed by a step of the story.
  for (int night = 0; night < 6; ++night) {
    commands.push_back(Value{{"type", "survival.execute_action"}, {"action_id", "rest_conserve"}});
    commands.push_back(Value{{"type", "story.advance"}});
  }
  int food_days_seen = 0;
  for (size_t step = 0; step < commands.size(); ++step) {
    const Value& command = commands[step];
    // Must be a copy, because the dispatch below changes the hub's state. The state after it can
    // be held by reference, since no other command runs until this step's checks are done.
    const Value state = hub->state();
    const Value result = hub->dispatch(command);
    const Value& after = hub->state();
    SCOPED_TRACE("step " + std::to_string(step) + " " + get_string(command, "type"));
    // Computed once per step and used for both forms of the subset below.
    const std::string whole = answers(m, whole_before(state), after, command, result);
    EXPECT_EQ(answers(m, ResultChanges::build_before_state_subset(state), after, command, result), whole);
    // The same question with the flags cut, which holds less than the plain subset when the stored
    // flow is in form.
    EXPECT_EQ(answers(m, road_subset(m, state), after, command, result), whole);
    // Empties the stored flow in a copy, so the mainline has to work it out from other sections.
    // The yardstick is taken anew from this copy, as the one above belongs to the stored flow.
    Value old_save = state;
    old_save["mainline_flow"] = Value::object();
    EXPECT_EQ(answers(m, ResultChanges::build_before_state_subset(old_save), after, command, result),
              answers(m, whole_before(old_save), after, command, result));
    // The mainline's quest done before the command (and after it): nothing new.
    Value done = state, done_after = after;
    // Makes the active quest one that is already in the completed list on both sides. If the
    // subset dropped the earlier ids, the quest would look as if this command had just completed
    // it, and the answers would differ.
    done["mainline_flow"]["phase"] = "task_active";
    done["mainline_flow"]["active_quest_id"] = "plant_sweet_potato";
    for (Value* s : {&done, &done_after})
      (*s)["quest_state"]["completed_ids"] = Value::array({"find_roots", "plant_sweet_potato"});
    EXPECT_EQ(answers(m, road_subset(m, done), done_after, command, result),
              answers(m, whole_before(done), done_after, command, result));
    // Counts the steps whose earlier state really held food days.
    food_days_seen += has(dict_ref(state, "economy"), "food_days") ? 1 : 0;
  }
  // Without this check the loop could pass on a play where the economy was never filled, and the
  // equal answers would say nothing about that section.
  EXPECT_GT(food_days_seen, 0);  // the play reaches a kept economy
}

// A moment for each member the subset keeps of a section in part, where a
// reader's answer hangs on it: the subset answers as the whole section does,
// and the section taken away moves the answer (so the moment reads it).
struct KeptMemberCase {
  const char* name;
  // The section that the last check of each row empties, to show that the answer depends on it.
  const char* section;
  // Only handed to the observers and never dispatched, so it need not be a command the hub would
  // accept in this state.
  const char* command;
  const char* before;  // members set over the played state before the command
  // Laid over the played state and not over the before column. A member named only in the before
  // text, such as the flow in the old save's row, has its played value again afterwards.
  const char* after;   // and after it
};
// Rows with the same flag on both sides, such as the first meal, hang on the mark being there
// already: with the earlier section emptied, the mark counts as new and the answer moves. In the
// harvest row the selected plot goes from 1 to 2, so the plot that was meant can only be learned
// from the earlier side.
const KeptMemberCase KEPT_MEMBER_CASES[] = {
    {"the fire's delivery: a workshop job done into the store", "workshop", R"({"type":"workshop.collect"})",
     R"({"workshop":{"queue":[{"id":"j1","state":"active"}]}})",
     R"({"workshop":{"queue":[]},"inventory":{"soap_bar":9}})"},
    {"a crop ripe before and the plot the harvest meant", "farm", R"({"type":"farm.harvest_plot"})",
     R"({"farm":{"selected_plot_id":1,"plots":[{"id":1,"state":"ripe","harvest_ready":true}]}})",
     R"({"farm":{"selected_plot_id":2,"plots":[{"id":1,"state":"ripe","harvest_ready":true}]}})"},
    {"every member of a plot the changes compare", "farm", R"({"type":"farm.apply_tool"})",
     R"({"farm":{"plots":[{"id":1,"state":"dry","crop_id":"","water_state":"dry","fertility_state":"plain",
         "growth_stage":0,"harvest_ready":false,"stage":"荒","soil_moisture":1}]}})",
     R"({"farm":{"plots":[{"id":1,"state":"ripe","crop_id":"millet","water_state":"watered",
         "fertility_state":"ash","growth_stage":3,"harvest_ready":true,"stage":"熟","soil_moisture":1}]}})"},
    {"a node done before, points and progress", "tech_tree", R"({"type":"tech.research"})",
     R"({"tech_tree":{"knowledge_points":3,"progress":1,"current_research_id":"glass_making",
         "completed_nodes":["simple_fertilizer"]}})",
     R"({"tech_tree":{"knowledge_points":5,"progress":2,"current_research_id":"iron_smelting",
         "completed_nodes":["simple_fertilizer"]}})"},
    {"an accepted order of a venture's good", "trade", R"({"type":"trade.fulfill_order","order_id":"o1"})",
     R"({"trade":{"accepted_orders":[{"id":"o1","items":{"soap_bar":2}}]}})",
     R"({"trade":{"accepted_orders":[]}})"},
    {"the store's numbers and queue", "storage", R"({"type":"storage.collect"})",
     R"({"storage":{"organized_level":1,"drying_rack_level":0,"capacity_slots":10,"last_ration_day":2,
         "processing_queue":[{"id":"p1"},{"id":"p2"}]}})",
     R"({"storage":{"organized_level":2,"drying_rack_level":1,"capacity_slots":12,"last_ration_day":3,
         "processing_queue":[{"id":"p2"}]}})"},
    {"the squad's morale", "squad", R"({"type":"squad.rest"})", R"({"squad":{"morale":50}})",
     R"({"squad":{"morale":40}})"},
    {"a venture's stage and profit", "ventures", R"({"type":"trade.sell_spot_goods"})",
     R"({"ventures":{"ventures":{"soap":{"stage":"idea","monthly_profit_wen":0}}}})",
     R"({"ventures":{"ventures":{"soap":{"stage":"clue","monthly_profit_wen":10}}}})"},
    {"the month's mode already on before (the fire's thirtieth day)", "story_flags",
     R"({"type":"survival.execute_action"})", R"({"story_flags":{"chapter1_day30_summary_completed":true}})",
     R"({"story_flags":{"chapter1_day30_summary_completed":true}})"},
    {"the first meal already marked before (the checkpoints')", "story_flags", R"({"type":"story.advance"})",
     R"({"story_flags":{"first_meal_done":true}})", R"({"story_flags":{"first_meal_done":true}})"},
    {"an old save's flow worked out from the flags (the first hour over)", "story_flags",
     R"({"type":"farm.harvest_plot"})",
     R"({"mainline_flow":{"active_beat_id":""},"quest_state":{"completed_ids":[]},
         "story_flags":{"chapter1_first_hour_complete":true}})",
     R"({"quest_state":{"completed_ids":["tomato_on_table"]}})"},
    {"the four threats", "threat", R"({"type":"survival.execute_action"})",
     R"({"threat":{"famine_pressure":1,"bandit_threat":2,"official_attention":3,"public_unrest":4}})",
     R"({"threat":{"famine_pressure":2,"bandit_threat":3,"official_attention":4,"public_unrest":5}})"},
};

TEST(ResultChangesTest, TheSubsetKeepsEveryMemberItsReadersRead) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  auto hub = GameDataCenter::new_chapter1(Value{{"weather_seed", 7}});
  // The rows are laid over a played day rather than a bare state, so the observers find the other
  // sections filled as in a real game.
  for (const Value& command : test::first_day()) hub->dispatch(command);
  const GameModules& m = hub->modules();
  // One fixed result serves all the rows, since nothing is dispatched in the loop and the
  // observers still expect one.
  const Value result = Value{{"success", true}};
  // The flags' cases hang on a flow in form, as the played one is.
  ASSERT_TRUE(dynamic_cast<const Chapter1MainlineFlowSystem&>(*m.mainline)
                  .flow_in_form(value_ref(hub->state(), "mainline_flow")));
  for (const KeptMemberCase& c : KEPT_MEMBER_CASES) {
    SCOPED_TRACE(c.name);
    // Both sides start as equal copies, so the only differences an observer can see are those the
    // row writes.
    Value before = hub->state(), after = hub->state();
    for (auto [state, text] : {std::pair{&before, c.before}, std::pair{&after, c.after}}) {
      const Value edit = J(text);
      // Writes two levels deep: a named member is replaced whole, and its neighbours in the
      // section stay as played. Setting the workshop's queue, for instance, leaves the rest of the
      // workshop alone.
      for (const auto& [key, members] : edit.items())
        for (const auto& [member, value] : members.items()) (*state)[key][member] = value;
    }
    const Value command = J(c.command);
    const std::string whole = answers(m, whole_before(before), after, command, result);
    EXPECT_EQ(answers(m, ResultChanges::build_before_state_subset(before), after, command, result), whole);
    EXPECT_EQ(answers(m, road_subset(m, before), after, command, result), whole);
    // Proves that the row tests something. If the answer stayed the same with the section emptied,
    // the two equal answers above would hold whatever the subset kept.
    Value without = whole_before(before);
    without[c.section] = Value::object();
    EXPECT_NE(answers(m, without, after, command, result), whole);
  }
}

// Each follow-up either lent (apply) or handed over (take): a taker keeps the
// whole value it is handed, so what the result reports must not be read after.
struct FollowupForm {
  const char* name;
  bool handed_over;
};
constexpr FollowupForm FOLLOWUP_FORMS[] = {{"lent", false}, {"handed over", true}};

// Sends a follow-up down the chosen road and records what the callback was given. The follow-up
// comes by value, so the second road can give it away without touching the caller's copy.
void quest_followup(const FollowupForm& form, Value followup, Value* result, std::vector<Value>& applied) {
  if (!form.handed_over) {
    ResultChanges::apply_quest_followup(followup, result, [&](const Value& e) {
      applied.push_back(e);
      return true;
    });
    return;
  }
  ResultChanges::take_quest_followup(std::move(followup), result, [&](Value&& e) {
    // The move really takes the content out of the value. A result filled from it after this
    // callback would lack its progress and notice, and the checks in the test would fail.
    applied.push_back(std::move(e));
    return true;
  });
}

// Works as the quest helper does, but here the callback receives just the effects member, not the
// whole follow-up.
void mainline_followup(const FollowupForm& form, Value followup, Value* result, std::vector<Value>& applied) {
  if (!form.handed_over) {
    ResultChanges::apply_mainline_followup(followup, result, [&](const Value& e) {
      applied.push_back(e);
      return true;
    });
    return;
  }
  ResultChanges::take_mainline_followup(std::move(followup), result, [&](Value&& e) {
    applied.push_back(std::move(e));
    return true;
  });
}

TEST(ResultChangesTest, QuestFollowupAppliesEffectsAndCompletesResult) {
  for (const FollowupForm& form : FOLLOWUP_FORMS) {
    SCOPED_TRACE(form.name);
    // Made anew for each form and shared by the calls inside it, so the sizes checked below are
    // running totals.
    std::vector<Value> applied;
    const Value followup = J(R"({"unlock": "x", "quest_progress": [{"id": "q1", "title": "找水"}],
                                 "quest_gate_notice": "先把井口清出来。"})");
    Value result = J(R"({"success": true, "body": "井边有动静。"})");
    quest_followup(form, followup, &result, applied);
    ASSERT_EQ(applied.size(), 1u);
    // The quest follow-up reaches the callback whole, with its progress and notice still in it.
    EXPECT_EQ(applied[0], followup);
    EXPECT_EQ(C(result["quest_progress"]), R"([{"id":"q1","title":"找水"}])");
    // The notice goes on a new line after the body that was there, and is also kept under its own
    // key.
    EXPECT_EQ(result["body"], "井边有动静。\n先把井口清出来。");
    EXPECT_EQ(result["quest_gate_notice"], "先把井口清出来。");

    // With no body to add to, none is made up from the notice, which then stands under its own key
    // alone.
    Value silent = J(R"({"success": true})");
    quest_followup(form, J(R"({"quest_gate_notice": "等一等。"})"), &silent, applied);
    EXPECT_FALSE(has(silent, "body"));
    EXPECT_EQ(silent["quest_gate_notice"], "等一等。");

    quest_followup(form, Value::object(), &silent, applied);
    EXPECT_EQ(applied.size(), 2u);  // an empty follow-up applies nothing
  }
}

TEST(ResultChangesTest, MainlineFollowupCopiesOnlyMainlineKeys) {
  for (const FollowupForm& form : FOLLOWUP_FORMS) {
    SCOPED_TRACE(form.name);
    std::vector<Value> applied;
    Value result = J(R"({"success": true, "title": "醒来"})");
    // The effects are passed on, and the empty result part leaves the command's own result as it
    // was.
    mainline_followup(form, J(R"({"effects": {"set_flag": "a"}, "result": {}})"), &result, applied);
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(C(applied[0]), R"({"set_flag":"a"})");
    EXPECT_EQ(C(result), R"({"success":true,"title":"醒来"})");

    // The reverse case: empty effects do not call the callback, so the total stays at 1. The two
    // mainline keys are copied, while the follow-up's title is not and the command's own title
    // remains.
    mainline_followup(
        form,
        J(R"({"effects": {}, "result": {"advanced": true, "active_beat_id": "b2", "title": "不复制"}})"),
        &result, applied);
    EXPECT_EQ(applied.size(), 1u);
    EXPECT_EQ(C(result), R"({"success":true,"title":"醒来","advanced":true,"active_beat_id":"b2"})");
  }
}

TEST(ResultChangesTest, ReconcileRunsQuestThenMainline) {
  Value state = J(R"({"step": 0})");
  std::vector<std::string> order;
  // Adds to the step held in the state, so each stage's effects can be seen by the stage that
  // comes after.
  const ResultChanges::ApplyEffectsFn apply = [&](const Value& e) {
    state["step"] = get_int(state, "step") + get_int(e, "add");
    return true;
  };
  // The quest's answer is applied directly as effects, while the mainline's effects lie one level
  // down, under their own member.
  ResultChanges::reconcile_state(
      state,
      [&](const Value&) {
        order.push_back("quest");
        return J(R"({"add": 1})");
      },
      [&](const Value& s) {
        // Records the step the mainline sees. A 1 here shows that the quest's effects were applied
        // before the mainline was asked, and not just that the quest was asked first.
        order.push_back("mainline:" + std::to_string(get_int(s, "step")));
        return J(R"({"effects": {"add": 10}})");
      },
      apply);
  EXPECT_EQ(order, (std::vector<std::string>{"quest", "mainline:1"}));
  // Both sets of effects landed: 0 + 1 from the quest + 10 from the mainline.
  EXPECT_EQ(get_int(state, "step"), 11);
}

TEST(ResultChangesTest, InterruptionStackSyncAndCompletion) {
  Value state = J(R"({"mainline_interruption_stack": {"entries": [], "completed": []}})");
  ResultChanges::sync_mainline_interruption_stack(state, nullptr);  // no stack held: unchanged
  EXPECT_TRUE(state["mainline_interruption_stack"]["entries"].empty());

  // The callback returns a complete stack, which takes the place of the one in the state.
  ResultChanges::sync_mainline_interruption_stack(state, [](const Value&) {
    return J(R"({"revision": 1, "entries": [{"event_id": "e1", "status": "pending"}], "completed": []})");
  });
  EXPECT_EQ(state["mainline_interruption_stack"]["entries"].size(), 1u);

  int completions = 0;
  // Gets the state as const, so it changes a copy of the stack and returns that. Writing it back
  // is left to the function under test.
  const ResultChanges::StackCompleteFn complete = [&](const Value& s, const std::string& id) {
    ++completions;
    Value stack = s["mainline_interruption_stack"];
    stack["entries"] = Value::array();
    stack["completed"].push_back(Value{{"event_id", id}, {"status", "resolved"}});
    return stack;
  };
  // An empty id names no event, so the callback is not run at all and the pending entry stays.
  ResultChanges::complete_mainline_interruption(state, "", complete);
  EXPECT_EQ(completions, 0);
  // With a real id the returned stack is stored, and the event shows up among the completed ones.
  ResultChanges::complete_mainline_interruption(state, "e1", complete);
  EXPECT_EQ(C(state["mainline_interruption_stack"]["completed"]),
            R"([{"event_id":"e1","status":"resolved"}])");
}

}  // namespace
}  // namespace tv
