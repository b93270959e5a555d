// The header texts of the clock overview in day mode, month mode and without a clock.

#include "ui/gameplay/core/ClockOverview.h"

#include <gtest/gtest.h>

#include <vector>

#include "ui/gameplay/time/TimeProgressionSystem.h"

namespace tv {
namespace {

// Builds the least state the overview needs. Month mode is not a field of the clock: it follows
// from the story flag set here.
Value at(int64_t day, int64_t shichen, bool month_mode = false) {
  Value state = Value{{"calendar_clock", {{"absolute_day", day}, {"shichen", shichen}}}};
  if (month_mode) state["story_flags"] = Value{{"chapter1_day30_summary_completed", true}};
  return state;
}

TEST(ClockOverviewTest, HeaderTexts) {
  struct Row {
    const char* name;
    Value state;
    int64_t day;
    const char* phase;
    const char* day_text;
    const char* header;
    int64_t shichen_left;
    int64_t to_beat;
    const char* next_beat;
  };
  // A day has 12 shichen, so shichen 6 leaves 6. Beats begin on days 11, 21 and 31 here, so day 7
  // has 4 days to go and day 20 has 1. The last row holds day 0 to 1 and shichen 40 to 11, which
  // leaves 1.
  const std::vector<Row> rows = {
      {"first morning", at(1, 0), 1, "dawn", "第1日", "第1日 · 拂晓", 12, 10, "1年1月中旬"},
      {"a later afternoon", at(7, 6), 7, "afternoon", "第7日", "第7日 · 午后", 6, 4, "1年1月中旬"},
      {"the last day of a beat", at(20, 0), 20, "dawn", "第20日", "第20日 · 拂晓", 12, 1, "1年1月下旬"},
      {"the month's last beat runs into the next month", at(30, 0), 30, "dawn", "第30日", "第30日 · 拂晓", 12,
       1, "1年2月上旬"},
      {"month mode drops the phase", at(31, 6, true), 31, "afternoon", "1年2月上旬", "1年2月上旬", 6, 10,
       "1年2月中旬"},
      {"a clock out of range is normalised",
       Value{{"calendar_clock", {{"absolute_day", 0}, {"shichen", 40}}}}, 1, "night", "第1日", "第1日 · 夜间",
       1, 10, "1年1月中旬"},
  };
  TimeProgressionSystem time;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const Value o = ClockOverview::build(r.state, &time);
    EXPECT_EQ(o["current_day"], r.day);
    EXPECT_EQ(o["day_phase"], r.phase);
    EXPECT_EQ(o["day_text"], r.day_text);
    EXPECT_EQ(o["header_text"], r.header);
    EXPECT_EQ(o["shichen_left"], r.shichen_left);
    EXPECT_EQ(o["days_to_next_beat"], r.to_beat);
    EXPECT_EQ(o["next_beat_text"], r.next_beat);
    // The phase label is still given in month mode, where the header leaves it out.
    EXPECT_EQ(o["time_text"], o["day_phase_label"]);
  }
  EXPECT_TRUE(ClockOverview::build(at(31, 6, true), &time)["month_mode"].get<bool>());
}

// With a null clock the state is not consulted: day 9 and shichen 8 give way to day 1 and shichen
// 0. The phase is then a fixed "morning", whereas a clock calls shichen 0 "dawn".
TEST(ClockOverviewTest, WithoutAClockTheDayIsOneAndTheLabelEmpty) {
  const Value o = ClockOverview::build(at(9, 8), nullptr);
  EXPECT_EQ(o["current_day"], 1);
  EXPECT_EQ(o["current_shichen"], 0);
  EXPECT_EQ(o["day_phase"], "morning");
  EXPECT_EQ(o["day_phase_label"], "");
  EXPECT_EQ(o["header_text"], "第1日");  // no separator before an empty label
}

}  // namespace
}  // namespace tv
