// What a successful command earns: the waking milestone, command milestones
// only once awake, change and day milestones, the two-day practice point, and
// library batches, each read from the states before and after the command.

#include "ui/gameplay/xinhuo/XinhuoMilestones.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "ui/gameplay/xinhuo/XinhuoSection.h"

namespace tv {
namespace {

// Most calls here pass this bare result; the refused case adds blocked to it instead of clearing
// success.
const Value OK = Value{{"success", true}};

// Builds a whole state for one day with no flags, stock, plots, jobs or research. The xinhuo part
// goes through normalize, so a test may name only the fields it cares about and the rest are
// filled in.
Value on_day(int64_t day, Value xinhuo = Value::object()) {
  return Value{{"calendar_clock", Value{{"absolute_day", day}, {"shichen", 3}}},
               {"story_flags", Value::object()},
               {"xinhuo", XinhuoSection::normalize(xinhuo)},
               {"inventory", Value::object()},
               {"farm", Value{{"plots", Value::array()}}},
               {"workshop", Value{{"queue", Value::array()}}},
               {"tech_tree", Value{{"completed_nodes", Value::array()}}}};
}

// An awake game that has already earned first_grassroot_paste. Without that mark the waking
// milestone could come up again beside the one a test is looking for.
Value awake_on(int64_t day, Value extra = Value::object()) {
  Value x = Value{{"activated", true},
                  {"unlocked_batch", 1},
                  {"earned_milestones", Value{{"first_grassroot_paste", true}}}};
  // A key in extra replaces the whole default value and is not merged into it. A test that passes
  // its own earned_milestones must list first_grassroot_paste again, as the practice test does.
  for (const auto& [k, v] : extra.items()) x[k] = v;
  return on_day(day, x);
}

Value command(const char* type) { return Value{{"type", type}}; }

const Value& change_of(const Value& effects) { return dict_ref(effects, "xinhuo_change"); }

// Keeps the ids in the order observe lists them, so comparisons check order as well as content. A
// change without the list reads as no ids, which the rows that earn nothing count on.
std::vector<std::string> earned_ids(const Value& effects) {
  std::vector<std::string> out;
  for (const Value& id : array_ref(change_of(effects), "earned_milestone_ids"))
    out.push_back(id.get<std::string>());
  return out;
}

// Applies the change the way the hub would, so a run of commands can be followed.
void apply_xinhuo(Value& state, const Value& effects) {
  // observe gives back an empty object when nothing was earned, so the key is tested before it is
  // read.
  if (has(effects, "xinhuo_change")) XinhuoSection::apply_change(state, effects.at("xinhuo_change"));
}

TEST(XinhuoMilestonesTest, TheFirstMealWakesTheSystem) {
  // Both states share day 2 and an empty bottle; the meal flag is the one difference. Whatever the
  // effects hold therefore comes from waking.
  Value before = on_day(2, Value{{"dew_current", 0}});
  Value after = before;
  after["story_flags"]["first_meal_done"] = true;
  // The same command planted a crop: no practice, no sowing milestone yet.
  const Value effects = XinhuoMilestones::observe(before, after, command("farm.plant_crop"), OK);
  const Value& c = change_of(effects);
  EXPECT_EQ(earned_ids(effects), std::vector<std::string>{"first_grassroot_paste"});
  EXPECT_EQ(c["points_delta"], 1);
  EXPECT_EQ(c["activated"], true);
  EXPECT_EQ(c["first_unlock_pending"], true);
  EXPECT_EQ(c["unlocked_batch"], 1);
  // Waking fills the bottle to at least one drop and stamps today as the condensing day, so the
  // next drop is counted from day 2 and not from the start of the game.
  EXPECT_EQ(c["dew_current"], 1);
  EXPECT_EQ(c["dew_last_condense_day"], 2);
  EXPECT_EQ(c["earned_milestones_data"][0], (Value{{"id", "first_grassroot_paste"},
                                                   {"title", "薪火系统已激活"},
                                                   {"body", "检测到首次文明火种行为"},
                                                   {"points", 1},
                                                   {"tier", "S"}}));
  // The toast body is the milestone's body, a line break, and the points it pays.
  EXPECT_EQ(c["append_toasts"][0]["body"], "检测到首次文明火种行为\n薪火点 +1");
  EXPECT_FALSE(has(c, "daily_practice_categories"));

  // A bottle that already held more keeps it; the milestone is earned once.
  after["xinhuo"]["dew_current"] = 2;
  EXPECT_EQ(change_of(XinhuoMilestones::observe(before, after, command("rest"), OK))["dew_current"], 2);
  // Applying the change marks the milestone in the record. The next look at the same flag then
  // finds it earned, and the effects are wholly empty, not just short of ids.
  apply_xinhuo(after, effects);
  EXPECT_EQ(XinhuoMilestones::observe(after, after, command("rest"), OK), Value::object());
}

TEST(XinhuoMilestonesTest, MilestonesByKind) {
  struct Row {
    const char* name;
    Value before, after, command;
    std::vector<std::string> earned;
  };
  // Rows that pass one state as both before and after show that a command milestone is read from
  // the command's type. No difference between the states is needed.
  Value sown_asleep = on_day(3);
  Value ledger = awake_on(3);
  ledger["story_flags"]["warehouse_ledger_started"] = true;  // set long ago, never rewarded
  // Plot 1 turns from unready to ready between the two states while the command is only a rest, so
  // ripening is seen in the farm itself.
  Value ripe_before = awake_on(3), ripe_after = awake_on(3);
  ripe_before["farm"]["plots"] = Value::array({Value{{"id", 1}, {"harvest_ready", false}}});
  ripe_after["farm"]["plots"] = Value::array({Value{{"id", 1}, {"harvest_ready", true}}});
  // The first slot leaves active while rough_soap rises from 0 to 1; together they count as a
  // finished job. The second slot is idle on both sides and must not confuse the comparison.
  Value job_before = on_day(3), job_after = on_day(3);
  job_before["workshop"]["queue"] = Value::array({Value{{"state", "active"}}, Value{{"state", "idle"}}});
  job_after["workshop"]["queue"] = Value::array({Value{{"state", "idle"}}, Value{{"state", "idle"}}});
  job_after["inventory"]["rough_soap"] = 1;
  Value research = on_day(3);
  research["tech_tree"]["completed_nodes"] = Value::array({"seed_selection"});
  // One command carries the day from 5 to 35, which passes 7, 14 and 21, so three day milestones
  // come at once in rising order. The thirtieth-day one follows from its flag. A day counts when
  // before is below it and after has reached it, so 7 to 7 earns nothing.
  Value month_before = awake_on(5), month_after = awake_on(35);
  month_after["story_flags"]["chapter1_day30_summary_completed"] = true;
  const std::vector<Row> rows = {
      {"a sowing before waking earns nothing", sown_asleep, sown_asleep, command("farm.plant_crop"), {}},
      {"the first sowing once awake", awake_on(3), awake_on(3), command("farm.plant_crop"), {"first_sowing"}},
      {"a flag set earlier is rewarded on the next command",
       ledger,
       ledger,
       command("rest"),
       {"warehouse_ledger"}},
      {"the first ripe plot", ripe_before, ripe_after, command("rest"), {"first_crop_mature"}},
      {"a finished job asleep still counts",
       job_before,
       job_after,
       command("workshop.craft"),
       {"first_processing"}},
      {"the first research", on_day(3), research, command("tech.complete_research"), {"first_research"}},
      {"the first trade", awake_on(3), awake_on(3), command("pawn.pledge"), {"first_trade"}},
      {"a day passed without crossing", awake_on(7), awake_on(7), command("rest"), {}},
      {"the seventh day", awake_on(6), awake_on(7), command("rest"), {"survival_day_7"}},
      {"a monthly jump",
       month_before,
       month_after,
       command("calendar.advance_period"),
       {"survival_day_7", "survival_day_14", "survival_day_21", "chapter1_day30_civilization"}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(earned_ids(XinhuoMilestones::observe(row.before, row.after, row.command, OK)), row.earned)
        << row.name;
  }
  // A refused command earns no command milestone.
  EXPECT_EQ(earned_ids(XinhuoMilestones::observe(awake_on(3), awake_on(3), command("farm.plant_crop"),
                                                 Value{{"success", true}, {"blocked", true}})),
            std::vector<std::string>{});
  // Change and day milestones end their toast on the same line.
  EXPECT_EQ(change_of(XinhuoMilestones::observe(awake_on(6), awake_on(7), command("rest"),
                                                OK))["append_toasts"][0]["body"],
            "沈家撑过第7日，薪火点 +1");
}

TEST(XinhuoMilestonesTest, APointComesOnEverySecondDayOfThreePractices) {
  // Sowing, harvest and trade are marked as earned already. Otherwise the first day's commands
  // would pay milestone points and hide the practice points counted here.
  Value state = awake_on(5, Value{{"earned_milestones", Value{{"first_grassroot_paste", true},
                                                              {"first_sowing", true},
                                                              {"first_harvest", true},
                                                              {"first_trade", true}}}});
  // Three distinct categories a day; a repeat and an inspection add nothing.
  const std::vector<Value> commands = {command("farm.plant_crop"),
                                       command("farm.harvest_plot"),
                                       Value{{"type", "farm.apply_tool"}, {"tool_id", "inspect"}},
                                       command("pawn.pledge"),
                                       command("workshop.craft"),
                                       command("storage.start_processing")};
  // Holds the balance at the end of each day, so the day on which a point arrives can be seen.
  std::vector<int64_t> points;
  for (int64_t day = 5; day <= 8; ++day) {
    // The day moves before the copy named before is taken, so each command sees the same day on
    // both sides. Reaching day 7 is then no crossing, and survival_day_7 adds no point to the
    // count.
    state["calendar_clock"]["absolute_day"] = day;
    for (const Value& c : commands) {
      const Value before = state;
      // Each command's change is applied before the next is observed, because the day's categories
      // gather in the record from one command to the next.
      apply_xinhuo(state, XinhuoMilestones::observe(before, state, c, OK));
    }
    // Sowing and harvest share one category, and the last two commands leave only one 加工 between
    // them. The list keeps the order of first practice and starts again each day.
    EXPECT_EQ(state["xinhuo"]["daily_practice_categories"], Value::array({"农耕", "交易", "加工"})) << day;
    points.push_back(get_int(state["xinhuo"], "points"));
  }
  // Day 5 is the first full day and pays nothing, day 6 is the second and pays 1. Day 7 begins a
  // new pair and day 8 pays again, giving 2.
  EXPECT_EQ(points, (std::vector<int64_t>{0, 1, 1, 2}));
  EXPECT_EQ(state["xinhuo"]["pending_toasts"][0]["title"], "今日文明实践");
}

TEST(XinhuoMilestonesTest, AFinishedWorkshopJobIsCraftPracticeUnlessItIsTheCraftItself) {
  Value before = awake_on(4), after = awake_on(4);
  // The after state keeps its empty queue, so the queued job has gone, and with the soap rising
  // from 0 to 2 it counts as finished.
  before["workshop"]["queue"] = Value::array({Value{{"state", "queued"}}});
  after["inventory"]["rough_soap"] = 2;
  // Marking the milestone on the after side alone is enough to stop it being earned, which leaves
  // the practice category as the thing under test.
  after["xinhuo"]["earned_milestones"]["first_processing"] = true;
  EXPECT_EQ(
      change_of(XinhuoMilestones::observe(before, after, command("rest"), OK))["daily_practice_categories"],
      Value::array({"加工"}));
  EXPECT_EQ(XinhuoMilestones::observe(before, after, command("workshop.craft"), OK), Value::object());
  // Stock that rose without a job finishing is no craft.
  EXPECT_EQ(XinhuoMilestones::observe(awake_on(4), after, command("rest"), OK), Value::object());
}

TEST(XinhuoMilestonesTest, BatchesOpenOnTheirOwnConditionsOnceAwake) {
  Value asleep = on_day(9);
  asleep["story_flags"]["black_wind_intel_found"] = true;
  asleep["story_flags"]["first_meal_done"] = true;
  // The waking command opens batch 1 only.
  EXPECT_EQ(change_of(XinhuoMilestones::observe(asleep, asleep, command("rest"), OK))["unlocked_batch"], 1);
  // The record goes from batch 1 straight to 4. The intel flag does not wait for batches 2 and 3
  // to be opened first.
  Value intel = awake_on(9);
  intel["story_flags"]["black_wind_intel_found"] = true;
  EXPECT_EQ(change_of(XinhuoMilestones::observe(intel, intel, command("rest"), OK))["unlocked_batch"], 4);
  // Two conditions hold at once here, a harvest flag and a finished node, and the change names the
  // single highest batch they open.
  Value harvest = awake_on(9);
  harvest["story_flags"]["sweet_potato_harvested"] = true;
  harvest["tech_tree"]["completed_nodes"] = Value::array({"glass_making"});
  EXPECT_EQ(change_of(XinhuoMilestones::observe(harvest, harvest, command("rest"), OK))["unlocked_batch"], 3);
  // With batch 3 already recorded the same conditions give no change at all, so later commands do
  // not report it again.
  harvest["xinhuo"]["unlocked_batch"] = 3;
  EXPECT_EQ(XinhuoMilestones::observe(harvest, harvest, command("rest"), OK), Value::object());
}

}  // namespace
}  // namespace tv
