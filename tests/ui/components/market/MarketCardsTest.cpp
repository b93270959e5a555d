// The two market cards: a contract's title and profit line and its close
// report; the price chart's series, scale, placement and weather icon.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gfx/Button.h"
#include "ui/components/market/ContractCard.h"
#include "ui/components/market/PriceChartCard.h"

namespace tv::ui {
namespace {

// A bare Trackable to pass to `connect` as the listening object.
struct Watch : Trackable {};

TEST(MarketCardsTest, AContractCardNamesItsKindAndReportsEachClose) {
  struct Row {
    Value data;
    const char* title;
    const char* profit;
  };
  // A missing commodity reads as wheat, but an unknown one such as millet reads as sweet potato. A
  // missing or zero profit counts as a gain, and a given `profit_text` wins over the line chosen
  // by sign.
  const std::vector<Row> rows{
      {Value::object(), "官仓小麦 · 多头契", "账面添了救命钱"},
      {Value{{"type", "short"}, {"commodity", "sweet_potato"}, {"profit", -3}}, "后山番薯 · 空头融券契",
       "账面像被刀割了一道"},
      {Value{{"commodity", "millet"}, {"profit", 0}}, "后山番薯 · 多头契", "账面添了救命钱"},
      {Value{{"profit", -9}, {"profit_text", "亏了九文"}}, "官仓小麦 · 多头契", "亏了九文"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ContractCard::title_for(row.data), row.title);
    EXPECT_EQ(ContractCard::profit_line(row.data), row.profit);
  }
  ContractCard card;
  const Value data{{"id", "ticket_1"}, {"type", "buy"}};
  card.setup(data);
  Watch watch;
  std::vector<Value> closed;
  card.contract_closed.connect(&watch, [&closed](const Value& v) { closed.push_back(v); });
  // Found by node name, so renaming the button in the card breaks this test.
  auto* close = dynamic_cast<gfx::Button*>(card.find_child("CloseButton"));
  ASSERT_NE(close, nullptr);
  close->pressed.emit();
  close->pressed.emit();
  ASSERT_EQ(closed.size(), 2u);
  // The card hands back the data it was set up with, id included, and a second press reports it
  // again.
  EXPECT_EQ(closed[1], data);
}

TEST(MarketCardsTest, ThePriceChartPlacesItsSeries) {
  // The top is the largest size times 1.15, rounded up: 35 gives 40.25 and so 41, and 50 gives
  // 57.5 and so 58. A series of zeros gets 10, which keeps the scale from dividing by zero.
  EXPECT_EQ(PriceChartCard::top_of({0, 0}), 10);
  EXPECT_EQ(PriceChartCard::top_of({35, 35}), 41);
  EXPECT_EQ(PriceChartCard::top_of({-50, 20}), 58) << "the largest size counts, sign aside";

  const auto one = PriceChartCard::chart_points({400, 200}, {35});
  ASSERT_EQ(one.size(), 1u);
  EXPECT_FLOAT_EQ(one[0].at.x, 0);
  EXPECT_EQ(one[0].day, "今日");
  const auto flat = PriceChartCard::chart_points({400, 200}, {35, 35});
  EXPECT_FLOAT_EQ(flat[1].at.x, 400);
  EXPECT_FLOAT_EQ(flat[0].at.y, 200 * (1 - 35.f / 41.f));
  EXPECT_EQ(flat[0].day, "-1日");
  const auto low = PriceChartCard::chart_points({400, 200}, {0, -5, 100});
  // The lower bound is 0.08 of the height, so 0 and -5 both land on y = 184 of 200 and stay apart
  // from the bottom edge.
  EXPECT_FLOAT_EQ(low[0].at.y, 200 * 0.92f) << "zero and below sit on the lower bound";
  EXPECT_FLOAT_EQ(low[1].at.y, 200 * 0.92f);
  EXPECT_FLOAT_EQ(low[2].at.y, 200 * (1 - 100.f / 115.f)) << "the top is 1.15 times the highest";

  const Value data{{"wheat_points", Value::array({80, 82})}, {"points", Value::array({1, 2, 3})}};
  // Index 0 is wheat and 1 is potato. A crop's own series wins over the shared `points`.
  EXPECT_EQ(PriceChartCard::series_for(data, 0), (std::vector<int64_t>{80, 82}));
  EXPECT_EQ(PriceChartCard::series_for(data, 1), (std::vector<int64_t>{1, 2, 3}))
      << "no potato series: `points`";
  EXPECT_TRUE(PriceChartCard::series_for(Value::object(), 1).empty());

  struct Sky {
    const char* text;
    const char* icon;
  };
  // 阴转多云 contains 多云 as well, yet must give the cloudy icon, so 阴 has to be tested before 多云.
  for (const Sky& s : std::vector<Sky>{{"暴雨将至", "048_weather_rainy.png"},
                                       {"多云", "046_weather_partly_cloudy.png"},
                                       {"阴转多云", "047_weather_cloudy.png"},
                                       {"大旱", "045_weather_sun.png"}}) {
    const std::string icon = PriceChartCard::weather_icon_for(s.text);
    EXPECT_EQ(icon.substr(icon.rfind('/') + 1), s.icon) << s.text;
  }
  EXPECT_EQ(PriceChartCard::weather_icon_for(""), "");
}

}  // namespace
}  // namespace tv::ui
