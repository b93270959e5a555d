// Where the forecast chart puts its points, names its days and draws its
// divider, as a table of series and sizes.

#include "ui/components/market/ForecastCurveChart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tv::ui {
namespace {

using Chart = ForecastCurveChart;

TEST(ForecastCurveChartTest, GeometryFollowsTheSeries) {
  // The height left for the curve: 430 less a margin of 48 at the top and at the bottom, which is
  // 334.
  const float usable = 430 - 96;
  struct Row {
    const char* name;
    gfx::Vec2 size;
    std::vector<int64_t> history, forecast;
    bool drawn, enough, divider;
    std::vector<std::string> days;
  };
  // A height of 59 draws nothing. A single point still draws the guides but is not enough for a
  // curve, and the divider appears only in the row that has both history and forecast.
  const std::vector<Row> rows{
      {"too low to draw", {1000, 59}, {80, 82}, {84}, false, false, false, {}},
      {"a single point", {1000, 430}, {80}, {}, true, false, false, {}},
      {"five days and three ahead",
       {1000, 430},
       {80, 82, 82, 84, 86},
       {88, 90, 85},
       true,
       true,
       true,
       {"-4日", "-3日", "-2日", "-1日", "今日", "明日", "后日", "大后日"}},
      {"no forecast", {1000, 430}, {80, 82, 84}, {}, true, true, false, {"-2日", "-1日", "今日"}},
      {"forecast only", {1000, 430}, {}, {7, 8, 9}, true, true, false, {"明日", "后日", "大后日"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Chart::Geometry g = Chart::geometry(row.size, row.history, row.forecast);
    EXPECT_EQ(g.drawn, row.drawn);
    EXPECT_EQ(g.enough, row.enough);
    EXPECT_EQ(g.divider, row.divider);
    EXPECT_EQ(g.guide_ys.size(), row.drawn ? 3u : 0u);
    std::vector<std::string> days;
    for (const Chart::Point& p : g.points) days.push_back(p.day);
    EXPECT_EQ(days, row.days);
  }

  const Chart::Geometry g = Chart::geometry({1000, 430}, {80, 82, 82, 84, 86}, {88, 90, 85});
  // Eight points leave seven gaps between side margins of 40, so a step is 920 / 7, about 131.4,
  // and the last point lands on x = 960.
  const float step = (1000 - 80) / 7.f;
  EXPECT_FLOAT_EQ(g.step, step);
  EXPECT_FLOAT_EQ(g.points[0].at.x, 40);
  EXPECT_FLOAT_EQ(g.points[7].at.x, 40 + 7 * step);
  EXPECT_FLOAT_EQ(g.divider_x, 40 + 4.5f * step) << "half a step after today";
  EXPECT_FLOAT_EQ(g.points[0].at.y, 48 + usable * (1 - 0.06f)) << "the lowest sits on the low line";
  EXPECT_FLOAT_EQ(g.points[6].at.y, 48 + usable * (1 - 0.94f)) << "the highest stays off the top margin";
  // 82 lies (82 - 80) / (90 - 80) = 0.2 of the way up and keeps that share, giving y = 315.2. The
  // 0.06 and 0.94 above are therefore limits for the extremes; squeezing the whole range between
  // them would give 0.236 here.
  EXPECT_FLOAT_EQ(g.points[2].at.y, 48 + usable * (1 - 0.2f));
  EXPECT_FALSE(g.points[4].forecast);
  EXPECT_TRUE(g.points[5].forecast);
  EXPECT_EQ(g.points[4].price, "86文");
  EXPECT_FLOAT_EQ(g.guide_ys[1], 215);

  // Equal prices leave a range of zero to divide by; each point must then sit on the low line.
  const Chart::Geometry flat = Chart::geometry({1000, 430}, {35, 35, 35}, {35});
  for (const Chart::Point& p : flat.points) EXPECT_FLOAT_EQ(p.at.y, 48 + usable * 0.94f);
  EXPECT_EQ(Chart::geometry({1000, 430}, {1200, 900}, {}).points[0].price, "1银") << "prices read compact";
}

}  // namespace
}  // namespace tv::ui
