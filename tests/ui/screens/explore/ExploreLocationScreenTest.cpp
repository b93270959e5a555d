// The location page in a real game: a place the squad has not reached shows
// its scene with the actions disabled; once there, the back hill's hunt opens
// the hunting page and the retreat comes back; an unknown place says so; the
// map's enter button and the return lead between the two pages.

#include "ui/screens/explore/ExploreLocationScreen.h"

#include <gtest/gtest.h>

#include <bitset>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/gfx/Image.h"
#include "ui/components/explore/WorldMapOverlay.h"
#include "ui/components/kit/IconProbe.h"
#include "ui/components/kit/PictureProbe.h"
#include "ui/components/kit/PlaceProbe.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/routing/RouterFixture.h"
#include "ui/screens/explore/WastelandMapScreen.h"
#include "ui/screens/hunting/HuntingScreen.h"
#include "ui/sweep/SweepChecks.h"

namespace tv::ui {
namespace {

bool sees(const test::ScreenHarness& h, const std::string& text) {
  for (const std::string& t : h.visible_texts())
    if (t.find(text) != std::string::npos) return true;
  return false;
}

class ExploreLocationScreenTest : public test::RouterFixture {
 protected:
  GameDataCenter& hub() { return *router->game_data_center(); }
  void travel_to(const char* node) {
    ASSERT_TRUE(get_bool(hub().dispatch({{"type", "explore.select_node"}, {"node_id", node}}), "success"));
    ASSERT_TRUE(get_bool(hub().dispatch({{"type", "explore.travel"}}), "success"));
  }
  void open(const std::string& id) {
    router->navigate_to(ExploreLocationScreen::ROUTE, Value{{"location_id", id}}, true);
    h.frames(4);
  }
};

TEST_F(ExploreLocationScreenTest, APlaceNotReachedShowsItsSceneWithTheActionsShut) {
  router->navigate_to("world_hub", Value{{"layer", "world"}}, false);
  h.frames(2);
  open("back_mountain");
  ASSERT_EQ(route(), ExploreLocationScreen::ROUTE);
  for (const char* text : {"后山林地", "林子里有兽踪，也有柴。", "中危 · 尚未抵达", "循踪出猎", "返回行图",
                           "先回到烬原行图，沿已接通路线抵达这里。"})
    EXPECT_TRUE(sees(h, text)) << text;
  EXPECT_TRUE(sees(h, "可处理：")) << "the supplies line";
  EXPECT_TRUE(h.texts_outside_screen().empty()) << ::testing::PrintToString(h.texts_outside_screen());
  EXPECT_TRUE(h.overlapping_texts().empty()) << ::testing::PrintToString(h.overlapping_texts());
  h.screenshot("explore_location_away");
  ASSERT_TRUE(h.tap_text("循踪出猎"));
  h.frames(2);
  EXPECT_EQ(route(), ExploreLocationScreen::ROUTE) << "a shut action opens nothing";

  // The return goes to the world layer with the place as its focus.
  ASSERT_TRUE(h.tap_text("返回行图"));
  h.frames(3);
  EXPECT_EQ(route(), "world_hub");
  ASSERT_NE(shown(), nullptr);
  EXPECT_EQ(get_string(shown()->setups.back(), "focus_id"), "back_mountain");
}

TEST_F(ExploreLocationScreenTest, OnceThereTheHuntOpensTheHuntingPageAndTheRetreatComesBack) {
  router->navigate_to("world_hub", Value{{"layer", "world"}}, false);
  h.frames(2);
  travel_to("back_mountain");
  open("back_mountain");
  EXPECT_TRUE(sees(h, "中危 · 已抵达"));
  EXPECT_TRUE(sees(h, "选择地点行动；结算与解锁仍由现有玩法系统负责。"));
  h.screenshot("explore_location_arrived");
  ASSERT_TRUE(h.tap_text("循踪出猎"));
  h.frames(4);
  ASSERT_EQ(route(), HuntingScreen::ROUTE);
  EXPECT_NE(dynamic_cast<HuntingScreen*>(router->current_screen()), nullptr);
  ASSERT_TRUE(h.tap(dynamic_cast<gfx::Control*>(router->current_screen()->find_child("RetreatButton"))));
  h.frames(4);
  EXPECT_EQ(route(), ExploreLocationScreen::ROUTE);
}

TEST_F(ExploreLocationScreenTest, AnUnknownPlaceSaysSoAndKeepsOnlyTheReturn) {
  open("no_such_place");
  EXPECT_TRUE(sees(h, "这处地点尚未写入烬原行图。"));
  EXPECT_TRUE(sees(h, "返回行图"));
  EXPECT_FALSE(sees(h, "循踪出猎"));
  // The fog's scene fills the page down to the return: no bare band of paper.
  const std::optional<gfx::Image> picture = gfx::Image::load(h.screenshot("explore_location_unknown"));
  ASSERT_TRUE(picture.has_value());
  EXPECT_EQ(test::sweep::empty_page_faults(h.viewport(), *picture), std::vector<std::string>{});
}

// No scene pictures ship: each place is drawn as what it is, a dry riverbed unlike the ruins, and a place
// the map does not know lies in the fog.
TEST_F(ExploreLocationScreenTest, EachPlaceIsDrawnAsItselfWhereNoPictureShips) {
  std::vector<std::pair<std::string, std::bitset<192>>> seen;
  for (const char* id : {"riverbed", "ruins", "salt_flat", "no_such_place"}) {
    open(id);
    auto* band = dynamic_cast<gfx::Control*>(router->current_screen()->find_child("SceneBand", true));
    ASSERT_TRUE(h.is_seen(band)) << id;
    const gfx::Image picture = test::seen_picture(h, band, std::string("explore_location_") + id);
    EXPECT_GE(test::colour_count(picture), 16u) << id << " shows a flat band";
    const auto hash = test::colour_hash(picture);
    for (const auto& [other, other_hash] : seen)
      EXPECT_GE((hash ^ other_hash).count(), 8u) << id << " looks like " << other;
    seen.emplace_back(id, hash);
  }
}

TEST_F(ExploreLocationScreenTest, TheMapsEnterButtonOpensThePlaceAndItsReturnComesBackToTheMap) {
  travel_to("back_mountain");
  router->navigate_to(WastelandMapScreen::ROUTE, Value{{"_world_hub_passthrough", true}}, false);
  h.frames(4);
  ASSERT_EQ(route(), WastelandMapScreen::ROUTE);
  auto* map = dynamic_cast<WastelandMapScreen*>(router->current_screen());
  ASSERT_NE(map, nullptr);
  map->overlay()->show_destination_drawer();
  h.frames(20);
  ASSERT_TRUE(h.tap_text("进入地点"));
  h.frames(4);
  ASSERT_EQ(route(), ExploreLocationScreen::ROUTE);
  EXPECT_TRUE(sees(h, "后山林地"));
  ASSERT_TRUE(h.tap_text("返回行图"));
  h.frames(4);
  EXPECT_EQ(route(), WastelandMapScreen::ROUTE) << "the return lands on the map, not the world layer";
}

}  // namespace
}  // namespace tv::ui
