// The router's page chrome and atmosphere: which routes are full-screen and
// which get the page back button, where the button sits on other phones,
// the settings overlay's size, the bottom bar following the route, and the
// weather overlay following the hub and the screen's scene area.

#include <gmock/gmock.h>

#include "ui/components/atmosphere/AtmosphereOverlay.h"
#include "ui/components/settings/SettingsPopup.h"
#include "ui/routing/BootErrorCard.h"
#include "ui/routing/BottomNavBar.h"
#include "ui/routing/MenuOverlayHost.h"
#include "ui/routing/RouterFixture.h"

namespace tv::ui::test {
namespace {

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class AppRouterChromeTest : public RouterFixture {};

TEST_F(AppRouterChromeTest, FullScreenAndBackButtonByRoute) {
  // The routes below are only asked about, not opened, so the farm stays the shown screen for the
  // whole table.
  router->navigate_to("farm_field");  // a screen without a back control of its own
  struct Row {
    const char* route;
    // The two flags are independent: market has both, main_menu is full-screen without the button,
    // farm_field has the button without being full-screen, and household_ledger has neither. A new
    // route needs both decided.
    bool fullscreen, back_button;
  } rows[] = {
      {"main_menu", true, false},        {"headphone_hint", true, false},
      {"story_cinematic", true, false},  {"bad_ending_video", true, false},
      {"chapter_ending", true, false},   {"world_hub", true, false},
      {"period_council", true, true},    {"venture_detail", true, true},
      {"explore_location", true, true},  {"cooking", true, true},
      {"hunting", true, true},           {"market", true, true},
      {"grain_market", true, true},      {"general_store", true, true},
      {"trade_orders", true, true},      {"pawn_shop", true, true},
      {"village_build", true, true},     {"workshop", true, true},
      {"tech_tree", true, true},         {"role_book", true, true},
      {"squad_formation", true, true},   {"wasteland_map", true, false},
      {"village_overview", false, true}, {"farm_field", false, true},
      {"quest_journal", false, true},    {"household_ledger", false, false},
      {"tea_house", false, true},        {"inventory", false, true},
      {"defense_event", false, true},    {"", false, false},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(RouteTable::is_fullscreen_route(r.route), r.fullscreen) << r.route;
    EXPECT_EQ(router->should_show_world_hub_back_button(r.route), r.back_button) << r.route;
  }
}

TEST_F(AppRouterChromeTest, TheBackButtonSitsInsideTheSafeMarginsOfEachPhone) {
  router->navigate_to("farm_field");
  // Taking off the button's offset of 18 and 16 gives the margins. 1080 wide leaves 64 and 42, 720
  // leaves 43 and 28, about two thirds, and 540 leaves 32 and 21, half. 360 wide keeps 32 and 21,
  // so the margins stop shrinking there.
  const std::pair<gfx::Vec2, gfx::Vec2> rows[] = {
      {{1080, 1920}, {82, 58}}, {{720, 1280}, {61, 44}}, {{540, 960}, {50, 37}}, {{360, 640}, {50, 37}}};
  for (const auto& [viewport, corner] : rows) {
    router->apply_safe_area_for_viewport(viewport);
    EXPECT_EQ(router->world_hub_back_button()->position(), corner) << viewport.x;
    // Only the position follows the phone; the button's size stays fixed.
    EXPECT_EQ(router->world_hub_back_button()->size(), (gfx::Vec2{208, 92}));
  }
  // The last row left a 360 wide override in place. Clearing it must move the button at once,
  // without another navigation.
  router->clear_safe_area_viewport_override();
  EXPECT_EQ(router->world_hub_back_button()->position(), (gfx::Vec2{82, 58}));
}

TEST_F(AppRouterChromeTest, TheSettingsOverlayFitsThePhoneAndOpensOnce) {
  router->navigate_to("farm_field");
  // The widths fit a 64 allowance with a ceiling: 720 less 64 is 656, while 1080 less 64 would be
  // 1016 and is held at 860. The height is 920 on both.
  for (const auto& [viewport, width] :
       {std::pair<gfx::Vec2, float>{{1080, 1920}, 860.f}, {{720, 1280}, 656.f}}) {
    router->apply_safe_area_for_viewport(viewport);
    ASSERT_TRUE(router->open_settings());
    EXPECT_FALSE(router->open_settings()) << "a second request while it is open";
    // The cast gives null if the host holds some other overlay, so the check below also proves the
    // type.
    auto* popup = dynamic_cast<SettingsPopup*>(router->menu_overlay_host()->current());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->name(), "SettingsMenuOverlay");
    h.frame();
    EXPECT_EQ(popup->size(), (gfx::Vec2{width, 920})) << viewport.x;
    // Each pass must end closed, because open_settings returns false while an overlay is up and
    // the second size could not be tried.
    popup->close();
    h.frame();
    EXPECT_FALSE(router->menu_overlay_host()->is_open());
  }
  // On the menu it is the menu's own panel.
  router->clear_safe_area_viewport_override();
  router->enter_main_menu();
  h.frame();
  ASSERT_TRUE(router->open_settings());
  // The call succeeds here as well, so its true result does not mean that the overlay host is in
  // use.
  EXPECT_FALSE(router->menu_overlay_host()->is_open());
  EXPECT_TRUE(h.find_text("背景音乐"));
}

TEST_F(AppRouterChromeTest, TheBottomBarFollowsTheRouteAndATabNavigates) {
  BottomNavBar* bar = router->bottom_nav_bar();
  ASSERT_NE(bar, nullptr);
  router->navigate_to("world_hub", Value{{"layer", "manor"}});
  // For the hub the layer picks the tab, not the route alone: manor is tab 0 and world is tab 4.
  EXPECT_EQ(bar->active_tab_index(), 0);
  router->navigate_to("world_hub", Value{{"layer", "world"}});
  EXPECT_EQ(bar->active_tab_index(), 4);
  router->navigate_to("farm_field");
  EXPECT_EQ(bar->active_tab_index(), 4) << "a route of no tab leaves the selection";
  router->navigate_to("inventory");
  EXPECT_EQ(bar->active_tab_index(), 3);
  // One past the last tab and one below the first: both must be ignored without leaving the page.
  for (int outside : {5, -1}) {
    bar->tab_selected.emit(outside);
    EXPECT_EQ(route(), "inventory");
  }
  // Control runs both ways: the signal makes the router navigate, and the new route then sets the
  // bar's selection.
  bar->tab_selected.emit(2);
  EXPECT_EQ(route(), "market");
  EXPECT_EQ(bar->active_tab_index(), 2);
}

TEST_F(AppRouterChromeTest, WeatherKeyAndDayPhaseFallBackInOrder) {
  struct Row {
    Value context;
    const char* weather;
    const char* phase;
  } rows[] = {
      {Value{{"weather_overview", {{"current", "cloudy_wind"}}},
             {"weather", "relief_rain"},
             {"hours_passed", 1}},
       "cloudy_wind", "dawn"},
      {Value{{"weather_overview", Value::object()}, {"weather", "relief_rain"}, {"hours_passed", 10}},
       "relief_rain", "night"},
      {Value{{"hours_passed", 10}, {"calendar_overview", {{"day_phase", "afternoon"}}}}, "drought_heat",
       "afternoon"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(AppRouter::atmosphere_weather_key(r.context), r.weather) << r.context.dump();
    EXPECT_EQ(AppRouter::atmosphere_day_phase(r.context), r.phase) << r.context.dump();
  }
}

TEST_F(AppRouterChromeTest, TheWeatherArtIsClippedToTheScreensSceneArea) {
  AtmosphereOverlay* overlay = router->atmosphere_overlay();
  ASSERT_NE(overlay, nullptr);
  router->navigate_to("inventory");
  h.frame();
  EXPECT_EQ(overlay->current_context(), "inventory");
  const Value context = router->game_data_center()->atmosphere_context();
  // Compared with a key worked out from the live context, so the check does not depend on which
  // weather the game starts with.
  EXPECT_EQ(overlay->current_weather(), AppRouter::atmosphere_weather_key(context));
  EXPECT_EQ(router->weather_clip().size, (gfx::Vec2{0, 0})) << "no scene area on the storage page";
  EXPECT_NE(h.screenshot("cached_route_inventory"), "");

  // The farm shows its field in a scene area; the clip follows it as it moves.
  router->navigate_to("farm_field");
  gfx::Control* screen = router->current_screen();
  auto* shell = screen->make_child<gfx::Control>("AppShell");
  // The probe screen has no scene of its own, so the area is built by hand at the nested path of
  // the farm's scene area. The node names matter, not just the depth.
  auto* area = shell->make_child<gfx::Control>("SafeAreaMargin")
                   ->make_child<gfx::Control>("MainVBox")
                   ->make_child<gfx::Control>("ContentVBox")
                   ->make_child<gfx::Control>("FarmViewport");
  area->set_position({0, 300});
  area->set_size({1080, 700});
  // The area was added after the farm was entered, so the route is left and entered again. The
  // pointer is used afterwards, which relies on the farm screen being kept while hidden.
  router->navigate_to("inventory");
  router->navigate_to("farm_field");
  h.frame();
  const gfx::Rect2 container = router->screen_container()->global_rect();
  // The clip may not reach past the page container, so the expected size is the overlap of the two
  // and not the full 1080 by 700.
  const gfx::Rect2 expected = area->global_rect().intersection(container);
  EXPECT_EQ(router->weather_clip().size, expected.size);
  // The clip is stored relative to the overlay, hence the subtraction from the global position.
  EXPECT_EQ(router->weather_clip().pos, expected.pos - overlay->global_position());
  // No navigation follows this move. One frame is enough for the clip to notice that nothing
  // overlaps any more and shrink to zero.
  area->set_position({0, 5000});  // scrolled out of the page
  h.frame();
  EXPECT_EQ(router->weather_clip().size, (gfx::Vec2{0, 0}));
}

TEST_F(AppRouterChromeTest, TwoBootErrorsInARowLeaveOneCardWithTheSecond) {
  router->navigate_to("no_such_route");
  router->navigate_to("another_missing_route");
  h.frame();
  int cards = 0;
  // A card queued for deletion can still be among the children, so it is left out; otherwise a
  // replaced card might be counted with its successor.
  for (Node* child : router->screen_container()->get_children())
    if (child->name() == "BootErrorPanel" && !child->is_queued_for_deletion()) ++cards;
  EXPECT_EQ(cards, 1);
  EXPECT_TRUE(h.find_text("未注册页面: another_missing_route", true));
  // A count of one would also hold if the first card had simply stayed, so the old message must be
  // gone too.
  EXPECT_FALSE(h.find_text("未注册页面: no_such_route", true));
}

}  // namespace
}  // namespace tv::ui::test
