// The top status bar: when its header shows, which weather icon it takes, how
// many chip columns a width holds, the room it leaves for the router's back
// button and where its settings button goes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/Text.h"
#include "engine/gfx/GridContainer.h"
#include "engine/gfx/TextFinder.h"
#include "engine/gfx/TextureRect.h"
#include "ui/components/FakeRouter.h"
#include "ui/components/PackagedPictures.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/components/status/ResourceChip.h"
#include "ui/components/status/TopStatusBar.h"
#include "ui/harness/ScreenHarness.h"

namespace tv::ui {
namespace {

using test::FakeRouter;
using test::ScreenHarness;
using ::testing::Contains;
using ::testing::IsEmpty;
using ::testing::Not;

// The chips differ in their value alone, "0", "1" and so on, and n = 0 gives an empty array.
Value chips(int n) {
  Value out = Value::array();
  for (int i = 0; i < n; ++i)
    out.push_back({{"icon_text", "粮"}, {"title", "粮"}, {"value", std::to_string(i)}});
  return out;
}

// Puts bars on the harness screen at one fixed spot. A second bar lies over the first unless the
// test removes it, which matters wherever a text is looked up or tapped.
class TopStatusBarTest : public ::testing::Test {
 protected:
  // The data is given before the bar enters the tree, and the position and width after it. The two
  // frames then let the header and the grid settle before anything is read.
  TopStatusBar* bar(const Value& data) {
    auto b = std::make_unique<TopStatusBar>();
    b->setup(data);
    TopStatusBar* raw = h.mount(std::move(b));
    raw->set_position({64, 60});
    raw->set_size({952, 0});
    h.frames(2);
    return raw;
  }

  ScreenHarness h;
};

// From 440 wide there is room for six columns, from 280 for three, and at 250 for two. The number
// of chips caps that, so 500 with 4 chips gives 4, and no chips at all still give one column.
TEST(TopStatusBarRules, ColumnsAndWeatherIcons) {
  struct Row {
    float width;
    int chips, columns;
  } rows[] = {{300, 4, 3}, {500, 4, 4}, {250, 4, 2}, {440, 9, 6},
              {439, 9, 3}, {280, 9, 3}, {279, 1, 1}, {800, 0, 1}};
  for (const Row& r : rows) EXPECT_EQ(TopStatusBar::columns_for(r.width, r.chips), r.columns) << r.width;
  EXPECT_EQ(TopStatusBar::weather_icon_for("雷雨"), TopStatusBar::RAIN_ICON);
  // The text names both rain and clearing; rain wins.
  EXPECT_EQ(TopStatusBar::weather_icon_for("小雨转晴"), TopStatusBar::RAIN_ICON);
  EXPECT_EQ(TopStatusBar::weather_icon_for("多云"), TopStatusBar::SUN_ICON);
  // No weather text means no icon path, unlike 多云, which takes the sun.
  EXPECT_EQ(TopStatusBar::weather_icon_for(""), "");
}

// A numbered day such as 第3日 brings the header up by itself, while another date needs
// `show_header`. The flag alone is not enough: with neither a day nor weather to show, the header
// stays away.
TEST_F(TopStatusBarTest, TheHeaderShowsForADayLineOrWhenAsked) {
  TV_REQUIRE_SCREEN(h);
  struct Row {
    const char* name;
    Value data;
    bool header;
  } rows[] = {
      {"a day line", {{"day_text", "第3日 · 辰时"}}, true},
      {"another date line", {{"day_text", "三月初三"}}, false},
      {"asked for", {{"day_text", "三月初三"}, {"show_header", true}}, true},
      {"asked for but empty", {{"show_header", true}}, false},
      {"weather alone, asked for", {{"weather_text", "晴"}, {"show_header", true}}, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TopStatusBar* b = bar(r.data);
    EXPECT_EQ(h.is_seen(b->get_node_as<gfx::Control>("HeaderPanel")), r.header);
    // Clears the spot for the next row's bar, which is mounted at the same position.
    h.viewport().remove_child(b);
  }
}

TEST_F(TopStatusBarTest, WeatherWordsPickAnIconAndAGivenOneWins) {
  TV_REQUIRE_SCREEN(h);
  // The sun picture and the caller's own one are packaged, the rain picture is left out on
  // purpose: that is what sends the 雷雨 bar to its drawing.
  test::PackagedPictures pictures;
  pictures.add("assets/images/transparent/23_assetV2/asset2.0_074.png");
  pictures.add("assets/images/own_weather.png");
  auto icon_of = [](TopStatusBar* b) {
    return b->get_node_as<gfx::TextureRect>("HeaderPanel/Header/WeatherSection/WeatherIcon");
  };
  TopStatusBar* cloudy = bar(Value{{"day_text", "第3日"}, {"weather_text", "多云"}});
  ASSERT_TRUE(h.is_seen(icon_of(cloudy)));
  // Compares the end of the path, so the root the pictures are served from does not matter.
  EXPECT_TRUE(ends_with(icon_of(cloudy)->texture()->source_path(), "asset2.0_074.png"));
  // The rain picture is not shipped: the drawn storm stands in, not the first character on a disc.
  TopStatusBar* rainy = bar(Value{{"day_text", "第3日"}, {"weather_text", "雷雨"}});
  EXPECT_FALSE(h.is_seen(icon_of(rainy)));
  // Contains compares whole texts, so the weather line 雷雨 does not count as a match; a lone 雷
  // would.
  EXPECT_THAT(h.visible_texts(), Not(Contains("雷")));
  const auto* drawn = rainy->get_node_as<StandInIcon>("HeaderPanel/Header/WeatherSection/WeatherDrawing");
  ASSERT_NE(drawn, nullptr);
  EXPECT_TRUE(h.is_seen(drawn));
  EXPECT_EQ(drawn->key(), "thing/storm");
  // The same weather word as the bar before, so the given icon is what turns the drawing off and
  // the picture on.
  TopStatusBar* own = bar(Value{
      {"day_text", "第3日"}, {"weather_text", "雷雨"}, {"weather_icon", "assets/images/own_weather.png"}});
  EXPECT_TRUE(h.is_seen(icon_of(own)));
  EXPECT_FALSE(h.is_seen(own->get_node_as<StandInIcon>("HeaderPanel/Header/WeatherSection/WeatherDrawing")));
  TopStatusBar* none = bar(Value{{"day_text", "第3日"}});
  EXPECT_FALSE(h.is_seen(icon_of(none)));
}

TEST_F(TopStatusBarTest, ChipsFillTheGridForTheWidthAndASecondSetupReplacesThem) {
  TV_REQUIRE_SCREEN(h);
  // Built by hand because bar() would set a width of 952, and the first check needs a bar that has
  // not been told its width.
  auto b = std::make_unique<TopStatusBar>();
  b->setup(Value{{"day_text", "第3日"}, {"chips", chips(8)}});
  TopStatusBar* raw = h.mount(std::move(b));
  EXPECT_EQ(raw->chip_grid()->columns(), 6);  // no width yet: one column per chip, at most six
  raw->configure_for_width(300);
  EXPECT_EQ(raw->chip_grid()->columns(), 3);
  // The width of 300 from before still holds and has room for three columns, but two chips cap the
  // grid at two. The eight old chips must be gone from the list.
  raw->setup(Value{{"day_text", "第3日"}, {"chips", chips(2)}});
  EXPECT_EQ(raw->chips().size(), 2u);
  EXPECT_EQ(raw->chip_grid()->columns(), 2);
  for (ResourceChip* chip : raw->chips()) EXPECT_TRUE(chip->is_compact());
  // With `independent_cards` each chip is a full card of its own, so the panel behind them drops
  // its style.
  raw->setup(Value{{"day_text", "第3日"}, {"independent_cards", true}, {"chips", chips(1)}});
  EXPECT_FALSE(raw->chips()[0]->is_compact());
  EXPECT_TRUE(std::holds_alternative<gfx::StyleBoxEmpty>(
      raw->get_node_as<gfx::PanelContainer>("ChipBarPanel")->style()));
}

// The left margin is 18 when nothing stands there and 264 when the back button needs the room.
// Each check makes a fresh bar, which reads the router's state as it is at that moment.
TEST_F(TopStatusBarTest, TheBandLeavesRoomForTheRoutersBackButton) {
  TV_REQUIRE_SCREEN(h);
  EXPECT_EQ(bar(Value{{"day_text", "第3日"}})->header_left_margin(), 18);  // no router
  EXPECT_EQ(bar(Value{{"day_text", "第3日"}, {"reserve_back_space", true}})->header_left_margin(), 264);
  auto* router = h.mount(std::make_unique<FakeRouter>(true));
  // A router alone changes nothing while its back button is not showing.
  EXPECT_EQ(bar(Value{{"day_text", "第3日"}})->header_left_margin(), 18);
  router->back->show();
  EXPECT_EQ(bar(Value{{"day_text", "第3日"}})->header_left_margin(), 264);
  router->back->hide();
  // The button is hidden again, so the 264 that follows comes from `show_on`, not from a button
  // left showing.
  router->show_on = "farm_field";
  // The earlier bars are still mounted with 第3日, so this longer day text lets find_text pick out
  // the right bar.
  TopStatusBar* b = bar(Value{{"day_text", "第3日 · 午时"}});
  EXPECT_EQ(b->header_left_margin(), 264);
  // The date still starts 264 in from the band's edge.
  EXPECT_NEAR(h.find_text("第3日 · 午时")->global_position().x - b->global_position().x, 264, 1);
}

// The day reads whole on a narrow phone's bar (on two lines there) as on a wide one.
TEST_F(TopStatusBarTest, ALongDayReadsWholeAtEveryWidth) {
  TV_REQUIRE_SCREEN(h);
  for (const float width : {592.f, 952.f}) {
    SCOPED_TRACE(width);
    // The router's back button takes the band's left end, as on the farm.
    TopStatusBar* b =
        bar(Value{{"day_text", "第10日 · 拂晓 · 晴热"}, {"chips", chips(4)}, {"reserve_back_space", true}});
    // bar() made it 952 wide; the width under test is set afterwards, and the frames let the text
    // wrap anew.
    b->set_size({width, 0});
    h.frames(3);
    // Without this flag the loop would pass even when the day text is not on the screen at all.
    bool found = false;
    for (const gfx::SeenText& t : gfx::TextFinder::seen_texts(&h.viewport())) {
      if (t.text != "第10日 · 拂晓 · 晴热") continue;
      found = true;
      EXPECT_FALSE(t.clipped()) << "the day is cut short";
    }
    EXPECT_TRUE(found);
    // Otherwise the next round would also see this bar's copy of the same day text.
    h.viewport().remove_child(b);
  }
}

// Tapping 设置 has three outcomes: ignored without a router, handled by a router that takes it, or
// reported through settings_requested when the router does not.
TEST_F(TopStatusBarTest, SettingsGoToTheRouterOrTheSignalOrNowhere) {
  TV_REQUIRE_SCREEN(h);
  // One counter serves all three bars, so it must stay at 0 through the first two and reach 1 with
  // the last.
  int signalled = 0;
  TopStatusBar* lone = bar(Value{{"day_text", "第3日"}});
  lone->settings_requested.connect([&] { ++signalled; });
  ASSERT_TRUE(h.tap_text("设置"));
  EXPECT_EQ(signalled, 0);  // without a router nothing happens
  // Each bar carries the same 设置 caption, so the old one goes before the next is tapped.
  h.viewport().remove_child(lone);

  auto* router = h.mount(std::make_unique<FakeRouter>(true));
  TopStatusBar* routed = bar(Value{{"day_text", "第3日"}});
  routed->settings_requested.connect([&] { ++signalled; });
  ASSERT_TRUE(h.tap_text("设置"));
  EXPECT_EQ(router->settings, 1);
  EXPECT_EQ(signalled, 0);
  h.viewport().remove_child(routed);
  // The first router must be gone too, or the last bar could still find it and hand its settings
  // over there.
  h.viewport().remove_child(router);

  h.mount(std::make_unique<FakeRouter>(false));
  TopStatusBar* asked = bar(Value{{"day_text", "第3日"}});
  asked->settings_requested.connect([&] { ++signalled; });
  ASSERT_TRUE(h.tap_text("设置"));
  EXPECT_EQ(signalled, 1);
  EXPECT_THAT(h.texts_outside_screen(), IsEmpty());
}

}  // namespace
}  // namespace tv::ui
