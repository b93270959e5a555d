// The replay summary passes the latest phase summary on, or says none is there.

#include "ui/gameplay/core/ChapterReplaySummary.h"

#include <gtest/gtest.h>

#include <vector>

namespace tv {
namespace {

// The summary is looked up under chapter1_phase, then latest_summary. If either is absent, or the
// summary is empty or not a dictionary, the answer is a lone available flag set to false. A filled
// summary comes back whole, title included.
TEST(ChapterReplaySummaryTest, LatestSummaryOrUnavailable) {
  const Value recap =
      Value{{"available", true}, {"summary_day", 7}, {"is_final", false}, {"title", "七日回望"}};
  struct Row {
    const char* name;
    Value state;
    Value expected;
  };
  const std::vector<Row> rows = {
      {"fresh state", Value::object(), Value{{"available", false}}},
      {"phase without a summary", Value{{"chapter1_phase", {{"phase_id", "early"}}}},
       Value{{"available", false}}},
      {"empty summary", Value{{"chapter1_phase", {{"latest_summary", Value::object()}}}},
       Value{{"available", false}}},
      {"summary of the wrong kind", Value{{"chapter1_phase", {{"latest_summary", "七日"}}}},
       Value{{"available", false}}},
      {"a day-7 recap", Value{{"chapter1_phase", {{"latest_summary", recap}}}}, recap},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(ChapterReplaySummary::build(r.state), r.expected);
  }
}

// Availability is required in both ways of showing. An ordinary summary then shows only on its own
// day, so the day 7 one is gone on day 8. A final one needs no summary_day and still shows on day
// 30.
TEST(ChapterReplaySummaryTest, ShownOnItsDayOrWhenFinal) {
  const Value day7 = Value{{"available", true}, {"summary_day", 7}, {"is_final", false}};
  EXPECT_TRUE(ChapterReplaySummary::shows_today(day7, 7));
  EXPECT_FALSE(ChapterReplaySummary::shows_today(day7, 8));
  EXPECT_TRUE(ChapterReplaySummary::shows_today(Value{{"available", true}, {"is_final", true}}, 30));
  EXPECT_FALSE(ChapterReplaySummary::shows_today(Value{{"available", false}, {"is_final", true}}, 30));
}

}  // namespace
}  // namespace tv
