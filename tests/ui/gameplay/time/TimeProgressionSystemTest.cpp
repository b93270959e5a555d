/*
 * Pins the clock arithmetic: how a stored clock is normalised, read as a day and a shichen, turned
 * into calendar text and phases, moved forward, and settled for a day. Days count from 1 and
 * shichen from 0 to 11. Reads taken from a whole state must match normalize_clock, so a broken
 * clock gives the same numbers by either road. The static helpers need no instance, while phases,
 * advances and settlement are asked of a default-made one.
 */
#include "ui/gameplay/time/TimeProgressionSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tv::canonical_json;
using tv::get_int;
using tv::identical_values;
using tv::TimeProgressionSystem;
using tv::Value;

TEST(TimeProgressionSystemTest, NormalizeClockTable) {
  struct Case {
    const char* name;
    Value in;
    Value out;
  };
  // Values are clamped, not wrapped: shichen 15 becomes 11 on the same day instead of spilling
  // into the next, and -3 becomes 0. A missing key or a clock that is no dictionary falls back to
  // day 1, shichen 0.
  const std::vector<Case> cases = {
      {"out of range", {{"absolute_day", 0}, {"shichen", 15}}, {{"absolute_day", 1}, {"shichen", 11}}},
      {"negative shichen", {{"shichen", -3}}, {{"absolute_day", 1}, {"shichen", 0}}},
      {"not a dictionary", Value("day 3"), {{"absolute_day", 1}, {"shichen", 0}}},
      {"extra keys vanish",
       {{"absolute_day", 4}, {"shichen", 2}, {"note", "x"}},
       {{"absolute_day", 4}, {"shichen", 2}}},
      {"whole real", {{"absolute_day", 4.0}, {"shichen", 2.0}}, {{"absolute_day", 4}, {"shichen", 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TimeProgressionSystem::normalize_clock(c.in), c.out);
  }
}

TEST(TimeProgressionSystemTest, StateReadsAgreeWithTheNormalisedClock) {
  // Some clocks carry wrong types, such as text for the day or a boolean for the shichen. Their
  // readings are not fixed here; the state readers just have to agree with normalize_clock.
  const Value clocks[] = {
      Value{{"absolute_day", 0}, {"shichen", 15}},
      Value{{"shichen", -3}},
      Value("day 3"),
      Value{{"absolute_day", 4.0}, {"shichen", 2.0}},
      Value{{"absolute_day", 7}, {"shichen", 11}},
      Value{{"absolute_day", "9"}, {"shichen", true}},
      Value::array({1, 2}),
      Value::object(),
  };
  for (const Value& clock : clocks) {
    SCOPED_TRACE(canonical_json(clock));
    const Value state = Value{{"energy", 5}, {"calendar_clock", clock}};
    const Value normal = TimeProgressionSystem::normalize_clock(clock);
    EXPECT_TRUE(identical_values(TimeProgressionSystem::clock_from_state(state), normal));
    EXPECT_EQ(TimeProgressionSystem::absolute_day_from_state(state), get_int(normal, "absolute_day"));
    EXPECT_EQ(TimeProgressionSystem::shichen_from_state(state), get_int(normal, "shichen"));
    // Day 7, shichen 11 gives 6 * 12 + 11 = 83.
    EXPECT_EQ(TimeProgressionSystem::absolute_shichen_from_state(state),
              (get_int(normal, "absolute_day") - 1) * 12 + get_int(normal, "shichen"));
  }
  // No clock at all reads as day 1, shichen 0.
  EXPECT_EQ(TimeProgressionSystem::absolute_day_from_state(Value::object()), 1);
  EXPECT_EQ(TimeProgressionSystem::absolute_shichen_from_state(Value{{"energy", 5}}), 0);
}

TEST(TimeProgressionSystemTest, CalendarAndPhaseHelpersTable) {
  struct Case {
    int64_t day;
    const char* text;
    int64_t year, month, beat, to_next_beat;
  };
  // Months have 30 days in three beats of ten. Day 45 is 44 days past the first: 44 / 30 puts it
  // in month 2, the remainder 14 in beat 2, and 10 - 14 % 10 leaves 6 days. The last day of a beat
  // gives 1, not 0.
  const std::vector<Case> cases = {
      {1, "1年1月上旬", 1, 1, 1, 10},    {10, "1年1月上旬", 1, 1, 1, 1},   {11, "1年1月中旬", 1, 1, 2, 10},
      {30, "1年1月下旬", 1, 1, 3, 1},    {31, "1年2月上旬", 1, 2, 1, 10},  {45, "1年2月中旬", 1, 2, 2, 6},
      {360, "1年12月下旬", 1, 12, 3, 1}, {361, "2年1月上旬", 2, 1, 1, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.day);
    EXPECT_EQ(TimeProgressionSystem::month_beat_text(c.day), c.text);
    const Value ym = TimeProgressionSystem::absolute_year_month(c.day);
    EXPECT_EQ(tv::get_int(ym, "year"), c.year);
    EXPECT_EQ(tv::get_int(ym, "month"), c.month);
    EXPECT_EQ(TimeProgressionSystem::beat_index(c.day), c.beat);
    EXPECT_EQ(TimeProgressionSystem::days_to_next_beat(c.day), c.to_next_beat);
  }

  const TimeProgressionSystem time;
  struct Phase {
    int64_t shichen;
    const char* id;
    const char* label;
  };
  // The ends -1 and 12 lie outside the day and take the phase of the nearest valid shichen.
  for (const auto& p : std::vector<Phase>{{-1, "dawn", "拂晓"},
                                          {1, "dawn", "拂晓"},
                                          {2, "morning", "上午"},
                                          {5, "afternoon", "午后"},
                                          {9, "dusk", "黄昏"},
                                          {10, "night", "夜间"},
                                          {12, "night", "夜间"}}) {
    SCOPED_TRACE(p.shichen);
    EXPECT_EQ(time.phase_for_shichen(p.shichen), p.id);
    EXPECT_EQ(time.shichen_label(p.shichen), p.label);
  }
  // An unknown phase id falls back to the label of the morning phase.
  EXPECT_EQ(time.phase_label("teatime"), "上午");

  Value state = {{"story_flags", Value{{"chapter1_day30_summary_completed", true}}},
                 {"calendar_clock", Value{{"absolute_day", 3}, {"shichen", 5}}}};
  EXPECT_TRUE(TimeProgressionSystem::monthly_active_from_state(state));
  EXPECT_FALSE(TimeProgressionSystem::monthly_active_from_state(Value::object()));
  EXPECT_EQ(TimeProgressionSystem::absolute_shichen_from_state(state), 29);
}

TEST(TimeProgressionSystemTest, ComputeAdvanceTable) {
  struct Case {
    int64_t delta;
    bool force;
    int64_t day, shichen, days_advanced;
    const char* previous;
    const char* current;
  };
  const TimeProgressionSystem time;
  const Value start = {{"absolute_day", 5}, {"shichen", 10}};
  // From day 5, shichen 10, a delta of 5 makes 15, which is one day and shichen 3. A negative
  // delta leaves the clock alone. The forced row lands on shichen 0 of the next day although a
  // delta of 30 would reach day 8.
  for (const auto& c : std::vector<Case>{{5, false, 6, 3, 1, "night", "morning"},
                                         {14, false, 7, 0, 2, "night", "dawn"},
                                         {-4, false, 5, 10, 0, "night", "night"},
                                         {30, true, 6, 0, 1, "night", "dawn"}}) {
    SCOPED_TRACE(c.delta);
    const Value r = time.compute_advance(start, c.delta, c.force);
    EXPECT_EQ(tv::get_int(r, "absolute_day"), c.day);
    EXPECT_EQ(tv::get_int(r, "shichen"), c.shichen);
    EXPECT_EQ(tv::get_int(r, "days_advanced"), c.days_advanced);
    EXPECT_EQ(tv::get_string(r, "previous_phase"), c.previous);
    EXPECT_EQ(tv::get_string(r, "current_phase"), c.current);
  }
}

TEST(TimeProgressionSystemTest, SettleDayDecaysSatietyNeverBelowZero) {
  const TimeProgressionSystem time;
  const Value low = time.settle_day(Value{{"household_satiety", 10}}, Value::object());
  EXPECT_EQ(low, (Value{{"resource_set", Value{{"household_satiety", 0}}}, {"energy_gain", 60}}));
  // With no satiety in the state the balance's initial 50 is the start, less a decay of 5. The
  // answer is the new level to set, not a difference.
  const Value from_balance = time.settle_day(
      Value::object(), Value{{"survival", Value{{"satiety_initial", 50}, {"satiety_daily_decay", 5}}},
                             {"initial_state", Value{{"rest_conserve_energy_gain", 20}}}});
  EXPECT_EQ(from_balance, (Value{{"resource_set", Value{{"household_satiety", 45}}}, {"energy_gain", 20}}));
}

}  // namespace
