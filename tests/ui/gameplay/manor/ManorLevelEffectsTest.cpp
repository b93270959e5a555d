// The level comparison of a building between its current and next level.

#include "ui/gameplay/manor/ManorLevelEffects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tv {
namespace {

// Compares the rows ManorLevelEffects::build_comparison gives for a building's present level and
// its next one. The first test passes empty balance and roster records, so the built-in rates
// decide the numbers; the second supplies records and reads single cells. Expected rows are
// matched by position against both the current and the next list, so row order is part of what is
// checked.
struct Row {
  std::string label, now, later, delta;
};

TEST(ManorLevelEffectsTest, ComparisonsWithDefaultData) {
  struct Case {
    const char* building;
    int64_t from, to;
    std::vector<Row> rows;
  };
  // An unchanged number leaves the delta empty: a house gives 5 beds at level 0 and at level 1.
  // The wall adds 18 a level, so 58 becomes 58 + 3 x 18 = 112 at level 3.
  const Case cases[] = {
      {"well", 0, 1, {{"日供水", "3份·村口", "7份", "+4份"}, {"需水减免", "0份", "1份", "+1份"}}},
      {"house", 0, 1, {{"容纳床位", "5张", "5张", ""}}},
      {"house", 1, 2, {{"容纳床位", "5张", "7张", "+2张"}}},
      {"worker_shed", 0, 1, {{"容纳床位", "0张", "3张", "+3张"}, {"民乱平息", "0/日", "2/日", "+2/日"}}},
      {"warehouse", 1, 2, {{"仓储负重", "+4", "+8", "+4"}}},
      {"wall", 0, 1, {{"城墙耐久", "58", "76", "+18"}}},
      {"farm", 0, 1, {{"田垄经营", "未开启", "已开启", ""}}},
      {"observatory", 1, 2, {{"天象预警", "已开启", "已开启", ""}}},
      {"watchtower", 1, 2, {{"匪患压制", "0/日", "0/日", ""}}},
      {"barracks", 0, 1, {{"匪患压制", "0/日", "0/日", ""}, {"民乱平息", "0/日", "0/日", ""}}},
      {"wall", 3, 3, {{"城墙耐久", "112", "112", ""}}},
      {"castle", 0, 1, {}},
  };
  for (const Case& c : cases) {
    const Value cmp =
        ManorLevelEffects::build_comparison(Value::object(), Value::object(), c.building, c.from, c.to);
    const std::string name =
        std::string(c.building) + " " + std::to_string(c.from) + "->" + std::to_string(c.to);
    // Both sizes are asserted first because the loop indexes the two lists; castle expects no rows
    // at all.
    ASSERT_EQ(cmp["current"].size(), c.rows.size()) << name;
    ASSERT_EQ(cmp["next"].size(), c.rows.size()) << name;
    for (size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(cmp["current"][i],
                (Value{{"label", c.rows[i].label}, {"value_text", c.rows[i].now}, {"delta_text", ""}}))
          << name;
      EXPECT_EQ(cmp["next"][i], (Value{{"label", c.rows[i].label},
                                       {"value_text", c.rows[i].later},
                                       {"delta_text", c.rows[i].delta}}))
          << name;
    }
  }
}

TEST(ManorLevelEffectsTest, DataKeysAndNegativeSteps) {
  const Value balance{
      {"chapter1_longform", Value{{"building_daily_effects",
                                   Value{{"watchtower", Value{{"bandit_threat_reduction_per_level", -2}}},
                                         {"workshop", "not a dictionary"}}}}},
      {"manor",
       Value{{"level_effect_rates", Value{{"wall", Value{{"hp_base", 40}, {"hp_per_level", 10}}}}}}}};
  const Value roster{{"base_beds", 4}, {"beds_per_house_level", 3}};
  EXPECT_EQ(ManorLevelEffects::build_comparison(balance, roster, "watchtower", 1, 2)["next"][0]["delta_text"],
            "-2/日");
  EXPECT_EQ(ManorLevelEffects::build_comparison(balance, roster, "workshop", 1, 2)["next"][0]["value_text"],
            "0/日");
  // The supplied rates replace the built-in ones: 40 + 2 x 10 = 60.
  EXPECT_EQ(ManorLevelEffects::build_comparison(balance, roster, "wall", 1, 2)["next"][0]["value_text"],
            "60");
  // The first house level adds nothing to the base, so level 3 gives 4 + 2 x 3 = 10 beds.
  EXPECT_EQ(ManorLevelEffects::build_comparison(balance, roster, "house", 2, 3)["next"][0]["value_text"],
            "10张");
}

}  // namespace
}  // namespace tv
