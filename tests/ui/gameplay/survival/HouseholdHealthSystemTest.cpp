/*
 * Checks the daily settlement of a household's health, the changes applied between settlements and
 * the upkeep of older satiety and hunger keys. The settlement returns its result as effects, which
 * a caller has to write into the state; the tests either read them directly or carry them over
 * with apply_day and then settle again. Hunger and thirst are counted in days, and damage,
 * recovery, gut risk and illness follow from the counters and from what was eaten or drunk. The
 * remaining cases feed in old or misshapen saves and expect them to settle like current ones.
 */
#include "ui/gameplay/survival/HouseholdHealthSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Value.h"

namespace tv {
namespace {

Value J(const char* text) { return *parse_json(text); }

// Applies a day's health effects the way the hub's appliers do for these keys.
void apply_day(const HouseholdHealthSystem& health, Value& state, const Value& effects) {
  // Both groups are written to the top level of the state, so last_health_settlement and the
  // counters are where the next settlement looks for them.
  for (const auto& [key, value] : effects["resource_set"].items()) state[key] = value;
  for (const auto& [key, value] : effects["household_health_state"].items()) state[key] = value;
  // Has to come last: the mirrors are derived from the values just written, and this step may also
  // clear a counter whose need is met again.
  health.sync_legacy_mirrors(state);
}

// Water and the morning's shortage are set to agree, because the settlement judges thirst by the
// shortage when there is an economy record. With water at 0 alone and a shortage of 0, no thirst
// would be counted.
Value household(int64_t health, int64_t satiety, int64_t water) {
  Value state = Value::object();
  state["household_health"] = health;
  state["household_satiety"] = satiety;
  state["inventory"] = Value{{"clean_water", water}};
  state["economy"] = Value{{"last_water_shortage", water > 0 ? 0 : 3}};
  return state;
}

TEST(HouseholdHealthSystemTest, SafeDayRecoversAndRelievesGutRisk) {
  HouseholdHealthSystem health;
  Value state = household(95, 40, 5);
  state["gut_risk"] = 10;
  const Value effects = health.settle_day(state);
  EXPECT_EQ(effects["resource_set"]["household_health"], 100);  // 95 + 8, capped
  EXPECT_EQ(effects["resource_set"]["gut_risk"], 0);
  const Value& record = effects["household_health_state"]["last_health_settlement"];
  EXPECT_EQ(record["cause"], "水粮充足，家人正在恢复");
  // The record holds the change that took effect, 100 - 95 = 5, and not the 8 that recovery
  // offered.
  EXPECT_EQ(record["health_delta"], 5);
  EXPECT_EQ(record["fatal"], false);
  EXPECT_EQ(effects["narration"]["title"], "家人健康结算");
  EXPECT_EQ(effects["narration"]["body"], "水粮充足，家人正在恢复；家人健康 95→100。");
  EXPECT_EQ(effects["narration"]["emphasis"], J(R"(["家人健康", "100"])"));
}

// Consecutive settlements with the need missing: the damage ladder up to fatal.
TEST(HouseholdHealthSystemTest, MissingNeedsDealTheirDamageUpToFatal) {
  struct Row {
    const char* name;
    bool hungry;
    bool thirsty;
    std::vector<int64_t> health_after;  // one per settlement, from 100
    const char* last_cause_prefix;
  };
  // One missing need costs 20 on the first day and 30 on the second: 100, 80, 50. With both
  // missing it is 30 and then 35: 100, 70, 35. The third day is fatal in each case.
  const std::vector<Row> rows = {
      {"hunger only", true, false, {80, 50, 0}, "断粮第3/3天"},
      {"thirst only", false, true, {80, 50, 0}, "缺水第3/3天"},
      {"both", true, true, {70, 35, 0}, "断粮第3/3天、缺水第3/3天"},
  };
  HouseholdHealthSystem health;
  for (const Row& row : rows) {
    Value state = household(100, row.hungry ? 0 : 40, row.thirsty ? 0 : 6);
    health.ensure_state_defaults(state);
    Value record;
    // The state is carried from day to day, so the counters grow through apply_day; settling the
    // same state again would repeat the first day.
    for (size_t day = 0; day < row.health_after.size(); ++day) {
      const Value effects = health.settle_day(state);
      apply_day(health, state, effects);
      record = state["last_health_settlement"];
      EXPECT_EQ(record["health_after"], row.health_after[day]) << row.name << " day " << day + 1;
    }
    EXPECT_EQ(record["fatal"], true) << row.name;
    // Searching backwards from position 0 can only match at the start, so this tests for a prefix
    // and accepts further causes behind it.
    EXPECT_EQ(record["cause"].get<std::string>().rfind(row.last_cause_prefix, 0), 0u)
        << row.name << ": " << record["cause"];
    // Holds for hunger alone as well as for thirst, so this mirror follows the larger of the two
    // counters.
    EXPECT_EQ(state["critical_days"], 3) << row.name;
  }
}

TEST(HouseholdHealthSystemTest, LargerCounterDecidesDualDamage) {
  HouseholdHealthSystem health;
  Value state = household(100, 0, 0);
  // The damage for two needs goes by the larger counter: 2 gives the second step of 35 and so 65,
  // where the smaller would give 30 and 70.
  state["household_starvation_days"] = 1;  // hunger goes to 2, thirst to 1
  state["dehydration_days"] = 0;
  const Value effects = health.settle_day(state);
  EXPECT_EQ(effects["resource_set"]["household_health"], 65);
  EXPECT_EQ(effects["resource_set"]["household_starvation_days"], 2);
  EXPECT_EQ(effects["resource_set"]["dehydration_days"], 1);
}

TEST(HouseholdHealthSystemTest, GutRiskOutbreakRaisesIllness) {
  struct Row {
    int64_t stage_before;
    int64_t stage_after;
    int64_t health_after;
    const char* cause;
  };
  // An outbreak at 100 raises the illness by one stage, but not above 2, and brings the risk down
  // to 40. The health lost goes with the stage after the rise: 12 at stage 1 and 20 at stage 2.
  // Food and water are sufficient in both rows, yet there is no recovery.
  const std::vector<Row> rows = {
      {0, 1, 88, "病症1级、肠胃风险发作"},
      {2, 2, 80, "病症2级、肠胃风险发作"},
  };
  HouseholdHealthSystem health;
  for (const Row& row : rows) {
    Value state = household(100, 40, 5);
    state["gut_risk"] = 100;
    state["illness_stage"] = row.stage_before;
    const Value effects = health.settle_day(state);
    const Value& record = effects["household_health_state"]["last_health_settlement"];
    EXPECT_EQ(record["illness_stage"], row.stage_after) << row.stage_before;
    EXPECT_EQ(record["gut_risk"], 40) << row.stage_before;
    EXPECT_EQ(record["illness_triggered"], true) << row.stage_before;
    EXPECT_EQ(record["health_after"], row.health_after) << row.stage_before;
    EXPECT_EQ(record["cause"], row.cause) << row.stage_before;
  }
}

TEST(HouseholdHealthSystemTest, UnsafeIntakeBlocksRecoveryAndIsCleared) {
  HouseholdHealthSystem health;
  Value state = household(60, 40, 5);
  state["gut_risk"] = 20;
  // The amount is added to the present risk, 20 + 8 = 28, and the item's name is kept for the
  // day's settlement to cite as the cause.
  health.apply_change(state, J(R"({"gut_risk": 8, "unsafe_item": "黄土浑水"})"));
  EXPECT_EQ(state["gut_risk"], 28);
  const Value effects = health.settle_day(state);
  // Food and water would allow 8 points of recovery; the unsafe item withholds both that and the
  // relief of gut risk, without doing damage itself.
  EXPECT_EQ(effects["resource_set"]["household_health"], 60);
  EXPECT_EQ(effects["resource_set"]["gut_risk"], 28);
  EXPECT_EQ(effects["household_health_state"]["last_health_settlement"]["cause"], "当日摄入黄土浑水");
  // The settlement hands back an empty list, so once the effects are applied the item no longer
  // blocks the next day.
  EXPECT_EQ(effects["household_health_state"]["unsafe_intake_today"], Value::array());
}

// A morning shortage is judged even if water arrived later that day; the mirror
// rule then clears the counter because water is held.
TEST(HouseholdHealthSystemTest, MorningShortageCountsEvenWhenWaterArrivesLater) {
  HouseholdHealthSystem health;
  Value state = household(100, 40, 4);
  // Set against the 4 water now held, so the two sources disagree and the test shows which one is
  // judged.
  state["economy"]["last_water_shortage"] = 2;
  const Value effects = health.settle_day(state);
  EXPECT_EQ(effects["resource_set"]["dehydration_days"], 1);
  EXPECT_EQ(effects["resource_set"]["household_health"], 80);
  apply_day(health, state, effects);
  EXPECT_EQ(state["dehydration_days"], 0);
  // Without the economy record, water held decides.
  Value no_economy = household(100, 40, 4);
  // Here the 4 water held means no thirst.
  no_economy.erase("economy");
  EXPECT_EQ(health.settle_day(no_economy)["resource_set"]["dehydration_days"], 0);
}

TEST(HouseholdHealthSystemTest, LoadDefaultsTakeOldKeysInOrder) {
  struct Row {
    const char* name;
    const char* state;
    int64_t satiety;
  };
  // The first key present wins, in the order of the rows, and 30 is the default when there is
  // none. Values are brought into the range up to 100.
  const std::vector<Row> rows = {
      {"household", R"({"household_satiety": 50, "satiety": 10})", 50},
      {"satiety", R"({"satiety": 22, "child_satiety": 11})", 22},
      {"child_satiety", R"({"child_satiety": 11, "child_hunger": 5})", 11},
      {"child_hunger", R"({"child_hunger": 5})", 5},
      {"none", R"({})", 30},
      {"clamped", R"({"household_satiety": 250})", 100},
  };
  HouseholdHealthSystem health;
  for (const Row& row : rows) {
    Value state = J(row.state);
    health.ensure_state_defaults(state);
    EXPECT_EQ(state["household_satiety"], row.satiety) << row.name;
    // Despite its name this old key mirrors the satiety, so a high value means well fed.
    EXPECT_EQ(state["child_hunger"], row.satiety) << row.name;
    EXPECT_EQ(state["household_health"], 100) << row.name;
  }
  // Wrong shapes are replaced by an empty list and an empty record instead of being kept, and a
  // stage of 7 is cut to the highest, 2.
  Value broken = J(R"({"unsafe_intake_today": "x", "last_health_settlement": [1], "critical_days": 2,
                       "illness_stage": 7, "household_satiety": 0})");
  health.ensure_state_defaults(broken);
  EXPECT_EQ(broken["unsafe_intake_today"], Value::array());
  EXPECT_EQ(broken["last_health_settlement"], Value::object());
  EXPECT_EQ(broken["dehydration_days"], 2);  // taken from critical_days; no water held to clear it
  EXPECT_EQ(broken["illness_stage"], 2);
}

// The mirrors are written where they stand and a missing one is added after
// the others, in one order; a real or an unsigned count becomes a signed one.
TEST(HouseholdHealthSystemTest, MirrorsKeepTheirPlacesAndAddTheMissingInOrder) {
  struct Row {
    const char* name;
    const char* state;
    // Compared as text, which also fixes the order of the keys; comparing parsed values might let
    // a moved key pass.
    const char* after;  // printed whole
  };
  // Satiety above 0 clears the hunger counters, as in the first row, while the thirst count stays
  // because no water is held. The critical days are then recomputed from the counters, so the old
  // 9 becomes 3. In the second row satiety is 0 but the counter stays 0: syncing copies and
  // clears, and only a settlement counts a day.
  const Row rows[] = {
      {"all held, in another order",
       R"({"critical_days": 9, "child_hunger": 1, "satiety": 1, "household_satiety": 40, "x": 1,
           "child_satiety": 1, "dehydration_days": 3, "household_starvation_days": 2, "child_starvation_days": 5})",
       R"({"critical_days":3,"child_hunger":40,"satiety":40,"household_satiety":40,"x":1,"child_satiety":40,)"
       R"("dehydration_days":3,"household_starvation_days":0,"child_starvation_days":0})"},
      {"only the satiety held", R"({"household_satiety": 0})",
       R"({"household_satiety":0,"household_starvation_days":0,"dehydration_days":0,"satiety":0,)"
       R"("child_satiety":0,"child_hunger":0,"child_starvation_days":0,"critical_days":0})"},
      {"some missing between held ones", R"({"satiety": 7, "critical_days": 1.0, "dehydration_days": 4})",
       R"({"satiety":7,"critical_days":4,"dehydration_days":4,"household_starvation_days":0,)"
       R"("household_satiety":7,"child_satiety":7,"child_hunger":7,"child_starvation_days":0})"},
  };
  HouseholdHealthSystem health;
  for (const Row& row : rows) {
    Value state = J(row.state);
    health.sync_legacy_mirrors(state);
    EXPECT_EQ(compact_json(state), row.after) << row.name;
    // Checked apart from the text because the row with 1.0 must end as an integer; later code can
    // then rely on one number type.
    EXPECT_EQ(state["critical_days"].type(), Value::value_t::number_integer) << row.name;
  }
  Value unsigned_count = J(R"({"household_satiety": 5, "dehydration_days": 0})");
  // Forced to unsigned, so the test does not depend on which type the parser picks for a 0.
  unsigned_count["dehydration_days"] = static_cast<uint64_t>(0);
  health.sync_legacy_mirrors(unsigned_count);
  EXPECT_EQ(unsigned_count["dehydration_days"].type(), Value::value_t::number_integer);
}

// A save of an earlier version holds only the old satiety keys: the day
// settlement takes its counters and satiety from them as the defaults pass
// does, and the water missing from the morning's shortage even with water held.
TEST(HouseholdHealthSystemTest, DaySettlementReadsOldKeysAndTheMorningShortage) {
  struct Case {
    const char* name;
    const char* state;
    int64_t after;
    int64_t hunger;
    int64_t thirst;
  };
  // The old counters are continued, not restarted: one day of child hunger becomes 2 and costs 30,
  // leaving 30 of 60. Two critical days become a third day of thirst, which takes 70 down to 0.
  // The last two cases start a count, so they cost 20 each.
  const Case cases[] = {
      {"hunger counted on from the child's old counter",
       R"({"household_health": 60, "satiety": 0, "child_starvation_days": 1, "inventory": {"clean_water": 2}})",
       30, 2, 0},
      {"thirst counted on from the old critical days",
       R"({"household_health": 70, "household_satiety": 50, "critical_days": 2, "inventory": {},
           "economy": {"last_water_shortage": 3}})",
       0, 0, 3},
      {"the morning's shortage counts though water is held",
       R"({"household_health": 70, "household_satiety": 50, "inventory": {"clean_water": 1},
           "economy": {"last_water_shortage": 3}})",
       50, 0, 1},
      {"satiety from the child's old key",
       R"({"household_health": 40, "child_satiety": 0, "inventory": {"dirty_water": 3}, "run_state": {"a": 1}})",
       20, 1, 0},
  };
  HouseholdHealthSystem health;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The raw save goes straight in, without ensure_state_defaults, so the settlement must find
    // the old keys by itself.
    const Value effects = health.settle_day(J(c.state));
    EXPECT_EQ(effects["resource_set"]["household_health"], c.after);
    EXPECT_EQ(effects["resource_set"]["household_starvation_days"], c.hunger);
    EXPECT_EQ(effects["resource_set"]["dehydration_days"], c.thirst);
  }
}

// The day writes a fresh record: yesterday's, whatever its shape, neither
// leaks into it nor moves the day's numbers.
TEST(HouseholdHealthSystemTest, TheDaysRecordIsBuiltWithoutYesterdays) {
  // An object with misleading values, then an array, a number and a string, so a settlement that
  // reads yesterday's record as an object would show here.
  const char* yesterdays[] = {
      R"({"cause": "旧账", "health_after": 3, "fatal": true, "illness_triggered": true, "extra": 1})",
      R"(["health_after", 3])",
      "7",
      R"("旧账")",
  };
  HouseholdHealthSystem health;
  // One household is starving and one is fed, both with an outbreak due, so damage and illness are
  // part of the numbers that must not move.
  for (Value base : {household(60, 0, 2), household(90, 40, 0)}) {
    base["gut_risk"] = 100;
    const Value expected = health.settle_day(base);
    // Fixes the number of members in the record; a new one has to be counted here.
    ASSERT_EQ(expected["household_health_state"]["last_health_settlement"].size(), 13u);
    for (const char* yesterday : yesterdays) {
      SCOPED_TRACE(yesterday);
      Value state = base;
      state["last_health_settlement"] = J(yesterday);
      // Comparing the dumps also catches a change in key order or number type.
      EXPECT_EQ(health.settle_day(state).dump(), expected.dump());
    }
  }
}

TEST(HouseholdHealthSystemTest, ChangeMapStageSetWinsOverDelta) {
  HouseholdHealthSystem health;
  Value state = household(50, 40, 3);
  state["illness_stage"] = 1;
  // From stage 1 the delta alone would give 2; the set value of 0 decides and the delta is not
  // added on top. Health stops at 0, not at 50 - 70 = -20.
  health.apply_change(state, J(R"({"illness_stage_set": 0, "illness_stage": 1, "health": -70})"));
  EXPECT_EQ(state["illness_stage"], 0);
  EXPECT_EQ(state["household_health"], 0);
  // The other ends of the ranges: stage 0 + 5 stops at 2 and risk at 100. An empty item name is no
  // intake, so the list stays empty and recovery is not blocked.
  health.apply_change(state, J(R"({"illness_stage": 5, "gut_risk": 300, "unsafe_item": ""})"));
  EXPECT_EQ(state["illness_stage"], 2);
  EXPECT_EQ(state["gut_risk"], 100);
  EXPECT_EQ(state["unsafe_intake_today"], Value::array());
}

TEST(HouseholdHealthSystemTest, OverviewGradesHealth) {
  struct Row {
    int64_t health;
    const char* status;
    const char* key;
  };
  // The rows sit on both sides of each boundary: up to 20, up to 50, up to 79, and from 80. The
  // two middle grades differ in text but share the warning key.
  const std::vector<Row> rows = {{20, "濒危", "danger"},  {21, "虚弱", "warning"}, {50, "虚弱", "warning"},
                                 {51, "欠安", "warning"}, {79, "欠安", "warning"}, {80, "安稳", "positive"}};
  HouseholdHealthSystem health;
  for (const Row& row : rows) {
    Value state = household(row.health, 40, 2);
    const Value overview = health.build_snapshot(state);
    EXPECT_EQ(overview["status"], row.status) << row.health;
    EXPECT_EQ(overview["status_key"], row.key) << row.health;
    EXPECT_EQ(overview["risk_text"], "肠胃风险0/100") << row.health;
  }
  // Once someone is ill, the risk text names the stage in place of the gut risk.
  Value ill = household(60, 40, 2);
  ill["illness_stage"] = 2;
  EXPECT_EQ(health.build_snapshot(ill)["risk_text"], "已患病2级");
}

}  // namespace
}  // namespace tv
