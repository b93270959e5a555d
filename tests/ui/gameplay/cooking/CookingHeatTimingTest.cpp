// The fire's timing: how a hold becomes a heat value, how a heat value becomes
// the heat step's performance, and what a quick cook or leaving the page sends.

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Value.h"
#include "ui/gameplay/cooking/CookingHeatTiming.h"

namespace tv {
namespace {

// The climb is linear and reaches full at 1.55 s, so 0.775 s gives 0.5 and 1.085 s gives 0.7. A
// negative hold counts as none.
TEST(CookingHeatTimingTest, HoldingClimbsThenCyclesBelowFull) {
  struct Row {
    double seconds;
    double heat;
  };
  // Past full the heat drops 0.28 a second at first: 0.25 s later it is 0.93, and 0.45 s later
  // 0.874. At 2.3 s it is back at 0.93, where a steady fall would have reached 0.79.
  const std::vector<Row> rows = {{0.0, 0.0},  {-1.0, 0.0},       {0.775, 0.5}, {1.085, 0.7},
                                 {1.55, 1.0}, {1.8, 1.0 - 0.07}, {2.0, 0.874}, {2.3, 0.93}};
  for (const Row& row : rows) {
    EXPECT_NEAR(CookingHeatTiming::heat_value(row.seconds), row.heat, 1e-9) << row.seconds;
  }
  // Inside the window only from 0.8525 s to 1.3175 s of the hold, never once it has passed.
  for (double t = 0.0; t < 6.0; t += 0.005) {
    const double heat = CookingHeatTiming::heat_value(t);
    const bool inside =
        heat >= CookingHeatTiming::HEAT_TARGET_MIN && heat <= CookingHeatTiming::HEAT_TARGET_MAX;
    // On the climb 0.55 * 1.55 is 0.8525 and 0.85 * 1.55 is 1.3175. Both edges lie halfway between
    // two samples, so the rounding that builds up in t cannot flip a result.
    const bool expected = t >= 0.8525 - 1e-9 && t <= 1.3175 + 1e-9;
    EXPECT_EQ(inside, expected) << t;
  }
}

TEST(CookingHeatTimingTest, WindowScoreRewardsTheCentreAndFallsOffOutside) {
  struct Row {
    double heat;
    double score;
  };
  // The centre scores 1.0 and the window's edges 0.92. Just outside, the score starts again from
  // 0.72 and loses 1.35 per unit of heat: at 0.50 that is 0.72 - 0.0675 = 0.6525. It never drops
  // below 0.25, which is where 0.20 ends up.
  const std::vector<Row> rows = {{0.70, 1.0},    {0.55, 0.92},   {0.85, 0.92},
                                 {0.50, 0.6525}, {0.86, 0.7065}, {1.0, 0.5175},
                                 {0.20, 0.25},   {0.0, 0.25},    {0.549, 0.72 - 1.35 * 0.001}};
  for (const Row& row : rows) {
    EXPECT_NEAR(CookingHeatTiming::window_score(row.heat), row.score, 1e-9) << row.heat;
  }
  // Any release after the climb scores at least 0.5175 and below 0.7065.
  for (double t = 1.56; t < 4.0; t += 0.01) {
    const double score = CookingHeatTiming::window_score(CookingHeatTiming::heat_value(t));
    // The lower bound is the score at full heat, 0.72 - 1.35 * 0.15. The upper one is the score at
    // 0.86, just past the window, so holding too long cannot earn a score from inside it.
    EXPECT_GE(score, 0.5175 - 1e-9) << t;
    EXPECT_LT(score, 0.7065) << t;
  }
  EXPECT_NEAR(CookingHeatTiming::window_score(CookingHeatTiming::heat_value(2.0)), 0.6876, 1e-9);
  EXPECT_NEAR(CookingHeatTiming::window_score(CookingHeatTiming::heat_value(0.03)), 0.25, 1e-9);  // a tap
  EXPECT_NEAR(CookingHeatTiming::flame_pitch(0.25), 0.945, 1e-9);
  EXPECT_NEAR(CookingHeatTiming::flame_pitch(1.0), 1.08, 1e-9);
}

// The order is part of the contract: prep, heat, then complete, all for the same session. Leaving
// depends on how far the cook has got; at step 1 the heat step is sent before the cancel.
TEST(CookingHeatTimingTest, QuickCookAndLeavingSendTheirCommands) {
  const Value quick = CookingHeatTiming::quick_cook_commands("cook_4_2");
  EXPECT_EQ(quick, Value::array({Value{{"type", "cooking.advance_step"},
                                       {"session_id", "cook_4_2"},
                                       {"step", "prep"},
                                       {"performance", 0.75}},
                                 Value{{"type", "cooking.advance_step"},
                                       {"session_id", "cook_4_2"},
                                       {"step", "heat"},
                                       {"performance", 0.75}},
                                 Value{{"type", "cooking.complete"}, {"session_id", "cook_4_2"}}}));
  struct Row {
    Value session;
    size_t commands;
    const char* first_type;
  };
  const std::vector<Row> rows = {{Value::object(), 0, ""},
                                 {Value{{"id", "s"}, {"step_index", 0}}, 1, "cooking.cancel"},
                                 {Value{{"id", "s"}, {"step_index", 1}}, 2, "cooking.advance_step"},
                                 {Value{{"id", "s"}, {"step_index", 2}}, 1, "cooking.cancel"}};
  for (const Row& row : rows) {
    const Value commands = CookingHeatTiming::leave_commands(row.session);
    ASSERT_EQ(commands.size(), row.commands) << row.session;
    // An empty list has no first or last command to look at.
    if (row.commands == 0) continue;
    EXPECT_EQ(get_string(commands[0], "type"), row.first_type) << row.session;
    EXPECT_EQ(get_string(commands.back(), "type"), "cooking.cancel") << row.session;
  }
  // Row 2 is the session at the heat step; a fire left unattended is sent with 0.55, less than the
  // 0.75 of a quick cook.
  EXPECT_DOUBLE_EQ(get_float(CookingHeatTiming::leave_commands(rows[2].session)[0], "performance"), 0.55);
}

}  // namespace
}  // namespace tv
