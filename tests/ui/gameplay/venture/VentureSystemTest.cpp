// The venture rules on a small fixture of two lines, applied through the
// module's own applier, so each case shows the state a player would be left with.

#include "ui/gameplay/venture/VentureSystem.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Value.h"

namespace tv {
namespace {

// The two lines differ on purpose. Soap has threat deltas, a stock objective of 2 tallow and a
// prototype recipe, but no profit and no unlock list; salt has a profit of 800 and its own unlock
// list, but no threats or objectives. The expected numbers and unlock names in the cases below
// rest on these gaps, so adding a field to one line can change what a case proves.
Value fixture_config() {
  return Value{
      {"default_selected_venture_id", "soap"},
      {"ventures",
       Value::array({Value{{"id", "soap"},
                           {"name", "草木灰皂"},
                           {"tag", "洁净"},
                           {"tech_id", "lye"},
                           {"prototype_recipe_id", "rough_soap"},
                           {"trade_good_id", "soap_bar"},
                           {"scale_threat_delta", Value{{"bandit_threat", 10}, {"public_unrest", -5}}},
                           {"objectives", Value::array({Value{{"id", "stock"}, {"title", "备料"}}})},
                           {"objective_inventory", Value{{"stock", Value{{"tallow", 2}}}}}},
                     Value{{"id", "salt"},
                           {"name", "晒卤精盐"},
                           {"tech_id", "brine"},
                           {"monthly_profit_wen", 800},
                           {"scale_unlocks", Value::array({"salt_road"})}}})}};
}

// One module and one game state per case. The ventures section comes from the module's own
// initial_state, so both lines start locked and each case moves them from there.
struct Household {
  VentureSystem ventures{fixture_config()};
  Value state;
  Household() {
    // The threats sit near the ends of their range so that soap's deltas of +10 and -5 push both
    // past it.
    state = Value{{"calendar_clock", Value{{"absolute_day", 5}}},
                  {"inventory", Value::object()},
                  {"unlocks", Value::object()},
                  {"threat", Value{{"bandit_threat", 95}, {"public_unrest", 3}}},
                  {"ventures", ventures.initial_state()}};
  }
  // Writes the stage directly, past the step rule, and leaves completed_stages as it was. A line
  // put at "clue" and then advanced to research therefore lists just "clue" as completed.
  void put(const std::string& id, const std::string& stage) {
    state["ventures"]["ventures"][id]["stage"] = stage;
  }
  const Value& line(const std::string& id) const { return state["ventures"]["ventures"][id]; }
  // Applies the venture change and the threat and unlock effects that matter here.
  void apply(const Value& effects) {
    if (const Value* change = find(effects, "venture_change")) ventures.apply_section_change(state, *change);
    // Threat entries arrive as final values, not deltas, so they overwrite the stored ones. Adding
    // them here would count the old threat twice.
    if (const Value* longform = find(effects, "chapter1_longform_change"))
      for (const auto& [k, v] : dict_ref(*longform, "threat").items()) state["threat"][k] = v;
    for (const Value& id : array_ref(effects, "unlock")) state["unlocks"][id.get<std::string>()] = true;
  }
};

TEST(VentureSystemTest, StepRuleAllowsOnlyTheNextStage) {
  Household h;
  // A refused step is an empty effects value, not an error, so there is nothing to apply and the
  // line stays locked for the accepted step further down.
  EXPECT_TRUE(h.ventures._advance_venture(h.state, "soap", "research", "").empty())
      << "locked cannot skip clue";
  EXPECT_TRUE(h.ventures._advance_venture(h.state, "glass", "clue", "").empty()) << "unknown line";
  h.apply(h.ventures._advance_venture(h.state, "soap", "clue", "起意"));
  EXPECT_EQ(get_string(h.line("soap"), "stage"), "clue");
  EXPECT_EQ(get_int(h.line("soap"), "last_event_day"), 5);
  // Leaving "locked" adds nothing to completed_stages; the first entry appears when the line
  // leaves clue.
  EXPECT_EQ(get_array(h.line("soap"), "completed_stages"), Value::array());
  EXPECT_TRUE(h.ventures._advance_venture(h.state, "soap", "clue", "").empty()) << "same stage twice";
  h.apply(h.ventures._advance_venture(h.state, "soap", "research", ""));
  EXPECT_EQ(get_array(h.line("soap"), "completed_stages"), Value::array({"clue"}));
}

TEST(VentureSystemTest, ScaleClampsThreatsKeepsTheHigherProfitAndGrantsUnlocks) {
  Household h;
  h.put("soap", "proof");
  // A stored profit that reaching scale must not lower.
  h.state["ventures"]["ventures"]["soap"]["monthly_profit_wen"] = 1500;
  h.put("salt", "proof");
  h.apply(h.ventures._advance_venture(h.state, "soap", "scale", "成了"));
  // Computed after soap's effects are applied, so salt steps from a state where soap is already at
  // scale.
  h.apply(h.ventures._advance_venture(h.state, "salt", "scale", "成了"));
  // 95 + 10 = 105 is held at 100, and 3 - 5 = -2 is held at 0.
  EXPECT_EQ(get_int(h.state["threat"], "bandit_threat"), 100);
  EXPECT_EQ(get_int(h.state["threat"], "public_unrest"), 0);
  EXPECT_EQ(get_int(h.line("soap"), "monthly_profit_wen"), 1500);
  EXPECT_EQ(get_int(h.line("salt"), "monthly_profit_wen"), 800);
  EXPECT_TRUE(get_bool(h.state["unlocks"], "venture_soap_scaled"));
  EXPECT_TRUE(get_bool(h.state["unlocks"], "salt_road"));
  EXPECT_FALSE(get_bool(h.state["unlocks"], "venture_salt_scaled")) << "a listed unlock replaces the default";
  const Value overview = h.ventures.build_snapshot(h.state);
  // The sum over both scaled lines: 1500 + 800.
  EXPECT_EQ(get_int(overview, "monthly_income_wen"), 2300);
  EXPECT_EQ(get_string(overview, "monthly_income_text"), "每月约2300文");
}

// Two lines whose tech both completed in one command each take their own step,
// and the objective of a third rule does not land on the wrong line.
TEST(VentureSystemTest, LinesSteppingInOneObservationKeepTheirOwnChange) {
  Household h;
  h.put("soap", "clue");
  h.put("salt", "clue");
  // Taken ahead of the edits below, so the before and after states differ by the two tech unlocks
  // and the tallow.
  const Value before = h.state;
  // A line's tech_id is matched in unlocks with a "tech_" prefix: "lye" is read as "tech_lye".
  h.state["unlocks"]["tech_lye"] = true;
  h.state["unlocks"]["tech_brine"] = true;
  // Exactly the 2 tallow that soap's stock objective asks for, so the same observation also
  // completes an objective beside the two stage steps.
  h.state["inventory"]["tallow"] = 2;
  h.apply(h.ventures.observe_command(before, h.state, Value{{"type", "tech.research"}},
                                     Value{{"success", true}}));
  EXPECT_EQ(get_string(h.line("soap"), "stage"), "research");
  EXPECT_EQ(get_string(h.line("salt"), "stage"), "research");
  EXPECT_TRUE(get_bool(h.line("soap")["objectives"], "stock"));
  EXPECT_TRUE(dict_ref(h.line("salt"), "objectives").empty());
  EXPECT_EQ(get_array(h.line("salt"), "completed_stages"), Value::array({"clue"}));
  // Both lines append to one shared list, and the completed objective adds no entry of its own.
  const Value& logs = h.state["ventures"]["logs"];
  ASSERT_EQ(logs.size(), 2u) << "one log per line";
  EXPECT_EQ(get_string(h.state["ventures"], "selected_venture_id"), "salt") << "the later line is selected";
}

TEST(VentureSystemTest, FailedCommandsAndEarlyCraftsAreNotObserved) {
  Household h;
  const Value craft{{"type", "workshop.craft"}, {"recipe_id", "rough_soap"}};
  h.put("soap", "clue");
  // The recipe is soap's prototype recipe, but at clue the next stage is research, so the craft
  // moves nothing. The same state is passed as before and after, which leaves the command and its
  // result to decide the outcome.
  EXPECT_TRUE(h.ventures.observe_command(h.state, h.state, craft, Value{{"success", true}}).empty());
  h.put("soap", "research");
  EXPECT_TRUE(h.ventures.observe_command(h.state, h.state, craft, Value{{"success", false}}).empty());
  // The same command at the same stage, now with a successful result, gives the prototype step.
  h.apply(h.ventures.observe_command(h.state, h.state, craft, Value{{"success", true}}));
  EXPECT_EQ(get_string(h.line("soap"), "stage"), "prototype");
}

TEST(VentureSystemTest, LogsKeepTheNewestTwelve) {
  Household h;
  // One entry more than the list holds, so the first one has to drop out.
  for (int i = 1; i <= 13; ++i)
    h.ventures.apply_section_change(h.state, Value{{"append_log", "第" + std::to_string(i) + "笔"}});
  const Value& logs = h.state["ventures"]["logs"];
  ASSERT_EQ(logs.size(), 12u);
  // Newest first: index 0 holds entry 13 and index 11 holds entry 2.
  EXPECT_EQ(get_string(logs[0], "text"), "第13笔");
  EXPECT_EQ(get_string(logs[11], "text"), "第2笔");
}

TEST(VentureSystemTest, OldRevisionSavesDemoteAScaleWithoutItsGoods) {
  struct Case {
    const char* name;
    int64_t revision;
    bool scaled_unlock;
    const char* expected;
  };
  // The inventory is empty in every row, so the second row keeps its scale through the unlock
  // alone, and the third through its revision alone.
  for (const Case& c : {Case{"revision 1 without goods", 1, false, "proof"},
                        Case{"revision 1 with the unlock", 1, true, "scale"},
                        Case{"revision 2 is never demoted", 2, false, "scale"}}) {
    Household h;
    h.put("soap", "scale");
    // A recorded profit does not count as proof of scale: the first row has it too and is still
    // demoted.
    h.state["ventures"]["ventures"]["soap"]["monthly_profit_wen"] = 1200;
    h.state["ventures"]["stage_revision"] = c.revision;
    if (c.scaled_unlock) h.state["unlocks"]["venture_soap_scaled"] = true;
    h.ventures.migrate_global_state(h.state);
    EXPECT_EQ(get_string(h.line("soap"), "stage"), c.expected) << c.name;
    // The revision ends at 2 whether or not the line was demoted, so a later load does not judge
    // the line again.
    EXPECT_EQ(get_int(h.state["ventures"], "stage_revision"), 2) << c.name;
  }
}

TEST(VentureSystemTest, OverviewFallsBackToTheFirstLineAndShowsRisk) {
  Household h;
  // An id that no configured line has. The snapshot picks soap for display without writing that
  // choice back to the state.
  h.state["ventures"]["selected_venture_id"] = "glass";
  h.state["ventures"]["ventures"]["soap"]["risk_modifiers"] = Value{{"官府", 2}, {"流民", -1}, {"无事", 0}};
  const Value overview = h.ventures.build_snapshot(h.state);
  EXPECT_EQ(get_string(overview, "selected_venture_id"), "soap");
  EXPECT_EQ(get_string(h.state["ventures"], "selected_venture_id"), "glass") << "the stored id stays";
  // Positive modifiers get a plus sign, and the one at zero is left out.
  EXPECT_EQ(get_string(overview, "risk_text"), "（受官府 +2、流民 -1影响）");
  EXPECT_EQ(get_string(overview, "monthly_income_text"), "产业收益未成");
  EXPECT_EQ(get_string(overview["actions"][0], "type"), "disabled");
  EXPECT_EQ(get_string(overview["selected"]["stage_chain"][0], "status"), "locked");
}

// Ties three things together for each row: whether section_in_form accepts the section, what
// ensure_state_defaults makes of it, and that the snapshot is the same from either. A change to
// what counts as in form has to keep all three in step.
TEST(VentureSystemTest, TheOverviewReadsASectionInFormInPlaceAndAnyOtherAsCompleted) {
  Household h;
  h.put("soap", "prototype");
  h.state["ventures"]["ventures"]["soap"]["completed_stages"] = Value::array({"clue"});
  h.state["ventures"]["ventures"]["soap"]["objectives"]["stock"] = true;
  h.state["ventures"]["ventures"]["salt"]["monthly_profit_wen"] = 800;
  // Carries values that differ from a fresh section, so a completion that reset any of them would
  // fail the equality check below.
  const Value worked = h.state["ventures"];
  // Each call edits its own copy of the worked section, so one row's damage does not reach the
  // next.
  auto edited = [&worked](const std::function<void(Value&)>& edit) {
    Value v = worked;
    edit(v);
    return v;
  };
  struct Row {
    const char* name;
    Value section;
    bool in_form;
  };
  const std::vector<Row> rows = {
      {"a fresh section", h.ventures.initial_state(), true},
      {"a section worked on", worked, true},
      {"a line of another game kept", edited([](Value& v) {
         // A line the config does not know is accepted as long as it carries revision 2; the later
         // row with an empty glass record is refused for lacking it.
         v["ventures"]["glass"] = Value{{"stage_revision", 2}};
       }),
       true},
      {"no section", Value(), false},
      {"a line missing", edited([](Value& v) { v["ventures"].erase("salt"); }), false},
      {"a line that is no record", edited([](Value& v) { v["ventures"]["salt"] = "junk"; }), false},
      {"a line without its stage", edited([](Value& v) { v["ventures"]["soap"].erase("stage"); }), false},
      {"a line of an older revision", edited([](Value& v) { v["ventures"]["salt"]["stage_revision"] = 1; }),
       false},
      {"a kept line of an older revision", edited([](Value& v) { v["ventures"]["glass"] = Value::object(); }),
       false},
      {"no selected line", edited([](Value& v) { v.erase("selected_venture_id"); }), false},
      {"no lines", edited([](Value& v) { v.erase("ventures"); }), false},
      {"logs that are no list", edited([](Value& v) { v["logs"] = "junk"; }), false},
      {"no revision", edited([](Value& v) { v.erase("stage_revision"); }), false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(h.ventures.section_in_form(row.section), row.in_form) << row.name;
    // Completing without a state to migrate against: what the overview does.
    const Value completed = h.ventures.ensure_state_defaults(row.section, Value());
    // Completion must end in form from any start, including a null section or a line that is a
    // plain string.
    EXPECT_TRUE(h.ventures.section_in_form(completed)) << row.name;
    if (row.in_form) {
      // A section already in form passes through completion unchanged, which is why the overview
      // can read it in place.
      EXPECT_EQ(completed, row.section) << row.name;
    }
    Value as_stored = h.state;
    as_stored["ventures"] = row.section;
    Value as_completed = h.state;
    as_completed["ventures"] = completed;
    // Compared as text, so any difference in what the player would see fails the row.
    EXPECT_EQ(compact_json(h.ventures.build_snapshot(as_stored)),
              compact_json(h.ventures.build_snapshot(as_completed)))
        << row.name;
  }
}

}  // namespace
}  // namespace tv
