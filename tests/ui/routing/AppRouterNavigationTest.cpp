// Navigation through the real route table: the older routes, the back stack,
// the screen cache, the world hub in place and the ending redirect.

#include <gmock/gmock.h>

#include "engine/core/ProjectSettings.h"
#include "engine/gfx/Material.h"
#include "ui/routing/RouterFixture.h"

namespace tv::ui::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class AppRouterNavigationTest : public RouterFixture {};

TEST_F(AppRouterNavigationTest, BootShowsTheMainMenuAndAnUnbuiltRouteShowsTheErrorCard) {
  EXPECT_EQ(route(), "main_menu");
  EXPECT_TRUE(h.find_text("开始游戏"));
  EXPECT_TRUE(h.find_text("平台服务未加载，点击开始可进入离线试玩。"));
  // A route whose screen is not registered: the error card over the menu, no crash.
  gfx::LayoutRegistry::shared().remove(RouteTable::scene_path("tech_tree"));
  router->navigate_to("tech_tree");
  h.frame();
  RouteScreens::register_all();
  EXPECT_EQ(route(), "main_menu");
  EXPECT_TRUE(h.find_text("启动失败"));
  EXPECT_TRUE(h.find_text("页面资源不存在: ui/screens/tech/TechTreeScreen"));
  // A tap puts it away; the next screen that opens clears it as well.
  EXPECT_TRUE(h.tap_text("启动失败"));
  h.frame();
  EXPECT_FALSE(h.find_text("启动失败"));
  router->navigate_to("no_such_route");
  h.frame();
  EXPECT_TRUE(h.find_text("未注册页面: no_such_route"));
  router->navigate_to("market");
  h.frame();
  EXPECT_EQ(route(), "market");
  EXPECT_FALSE(h.find_text("启动失败"));
}

TEST_F(AppRouterNavigationTest, OlderRoutesBecomeWorldHubLayers) {
  struct Row {
    const char* name;
    const char* route;
    Value params;
    const char* want_route;
    Value want_params;
  } rows[] = {
      {"home ignores passthrough",
       "village_home",
       {{"_world_hub_passthrough", true}},
       "world_hub",
       {{"layer", "home"}}},
      {"overview", "village_overview", Value::object(), "world_hub", {{"layer", "manor"}}},
      {"overview passthrough",
       "village_overview",
       {{"_world_hub_passthrough", true}, {"focus_id", "well"}},
       "village_overview",
       {{"focus_id", "well"}}},
      {"map replaces the layer", "wasteland_map", {{"layer", "home"}}, "world_hub", {{"layer", "world"}}},
      {"plain route keeps params", "farm_field", {{"plot_id", 2}}, "farm_field", {{"plot_id", 2}}},
  };
  for (const Row& r : rows) {
    router->navigate_to("main_menu");
    router->navigate_to(r.route, r.params);
    h.frame();
    ASSERT_NE(shown(), nullptr) << r.name;
    EXPECT_EQ(route(), r.want_route) << r.name;
    EXPECT_EQ(shown()->last_params(), r.want_params) << r.name;
  }
}

TEST_F(AppRouterNavigationTest, HistoryPushesOnlyWhenAskedAndGoesBackWithTheLeftScreensState) {
  router->navigate_to("world_hub", Value{{"layer", "home"}});
  shown()->state = Value{{"layer", "manor"}, {"focus_id", "granary"}};
  router->navigate_to("farm_field", Value::object(), true);
  router->navigate_to("market", Value::object(), false);
  router->navigate_to("inventory", Value::object(), true);
  EXPECT_THAT(history_names(), ElementsAre("world_hub", "market"));
  EXPECT_EQ(router->history_stack()[0].params, (Value{{"layer", "manor"}, {"focus_id", "granary"}}));
  // A screen without route state leaves empty params behind.
  EXPECT_EQ(router->history_stack()[1].params, Value::object());

  router->go_back();
  EXPECT_EQ(route(), "market");
  router->go_back();
  EXPECT_EQ(route(), "world_hub");
  // The cached hub already stands where it was left: shown as it is, not set up again.
  EXPECT_EQ(shown()->setups.size(), 1u);
  EXPECT_EQ(get_string(*shown()->state, "focus_id"), "granary");
  EXPECT_THAT(history_names(), IsEmpty());

  // An empty stack: the default, through the older-route mapping.
  router->navigate_to("farm_field");
  router->go_back_or_default("wasteland_map");
  EXPECT_EQ(route(), "world_hub");
  EXPECT_EQ(get_string(shown()->last_params(), "layer"), "world");
  EXPECT_THAT(history_names(), IsEmpty());

  // The reset key empties the stack before the screen left is pushed, and never reaches the screen.
  router->navigate_to("market", Value::object(), true);
  router->navigate_to("farm_field", Value::object(), true);
  router->navigate_to("inventory", Value{{"_reset_navigation_root", true}, {"tab", "food"}}, true);
  EXPECT_THAT(history_names(), ElementsAre("farm_field"));
  EXPECT_EQ(shown()->last_params(), (Value{{"tab", "food"}}));
}

TEST_F(AppRouterNavigationTest, TheBackStackIsBounded) {
  for (int i = 0; i < 100; ++i)
    router->navigate_to(i % 2 == 0 ? "market" : "inventory", Value::object(), true);
  EXPECT_EQ(router->history_stack().size(), AppRouter::HISTORY_LIMIT);
  // The newest entries stay: going back walks the most recent steps.
  EXPECT_EQ(router->history_stack().back().name, "market");
  router->go_back();
  EXPECT_EQ(route(), "market");
}

TEST_F(AppRouterNavigationTest, CachedScreensAreSetUpAgainOnlyWhenStale) {
  router->navigate_to("market");
  ProbeScreen* market = shown();
  ASSERT_EQ(market->setups.size(), 1u);
  EXPECT_EQ(market->hub, router->game_data_center()) << "the hub is given before the set-up";
  EXPECT_EQ(market->setups[0], Value::object()) << "route params are the route's alone";

  struct Row {
    const char* name;
    Value params;
    bool change_state;
    size_t want_setups;
  } rows[] = {
      {"nothing changed", Value::object(), false, 1},
      {"new params", {{"tab", "grain"}}, false, 2},
      {"state changed", Value::object(), true, 3},
      {"again nothing", Value::object(), false, 3},
  };
  for (const Row& r : rows) {
    router->navigate_to("inventory");
    if (r.change_state) router->game_data_center()->state_changed.emit();
    router->navigate_to("market", r.params);
    EXPECT_EQ(shown(), market) << r.name;
    EXPECT_EQ(market->setups.size(), r.want_setups) << r.name;
  }
  // Every entry activates, every leave deactivates; the cached screen stays alive, hidden.
  EXPECT_EQ(market->activations, 5);
  EXPECT_EQ(market->deactivations, 4);
  router->navigate_to("inventory");
  EXPECT_FALSE(market->is_visible());
  EXPECT_EQ(router->cached_screen("market"), market);
  // Re-entering the shown cached route with history pushes its own entry, no deactivation.
  router->navigate_to("market");
  router->navigate_to("market", Value::object(), true);
  EXPECT_THAT(history_names(), ElementsAre("market"));
  EXPECT_EQ(market->deactivations, 5);
  EXPECT_EQ(market->activations, 7);
}

TEST_F(AppRouterNavigationTest, UncachedScreensAreMadeAnewAndReleased) {
  router->navigate_to("tea_house");
  ProbeScreen* first = shown();
  std::weak_ptr<void> first_alive = first->lifetime();
  router->navigate_to("market");
  h.frame();
  EXPECT_TRUE(first_alive.expired());
  router->navigate_to("tea_house");
  EXPECT_EQ(shown()->setups.size(), 1u);
}

TEST_F(AppRouterNavigationTest, TheCachedWorldHubComparesItsOwnState) {
  router->navigate_to("world_hub", Value{{"layer", "home"}});
  ProbeScreen* hub = shown();
  ASSERT_EQ(hub->setups.size(), 1u);
  router->navigate_to("market");
  // Equal keys: shown as it was left, so keys it does not compare are not applied.
  router->navigate_to("world_hub", Value{{"layer", "home"}, {"open_local_gathering", true}});
  EXPECT_EQ(hub->setups.size(), 1u);
  router->navigate_to("market");
  router->navigate_to("world_hub", Value{{"layer", "manor"}});
  EXPECT_EQ(hub->setups.size(), 2u);
  // A new hub while the world hub is hidden: set up on the next entry, even with equal params.
  router->navigate_to("market");
  GameDataCenter* before = router->game_data_center();
  session->reset_chapter1();
  ASSERT_NE(router->game_data_center(), before);
  EXPECT_EQ(shown()->injected, router->game_data_center());
  EXPECT_EQ(shown()->setups.back(), Value::object());
  router->navigate_to("world_hub", Value{{"layer", "manor"}});
  EXPECT_EQ(hub->setups.size(), 3u);
  EXPECT_EQ(hub->hub, router->game_data_center());
}

TEST_F(AppRouterNavigationTest, TheShownWorldHubTakesParamsInPlace) {
  router->navigate_to("world_hub", Value{{"layer", "home"}});
  ProbeScreen* hub = shown();
  int changes = 0;
  router->route_changed.connect([&](const std::string&) { ++changes; });
  router->navigate_to("wasteland_map", Value::object(), true);
  EXPECT_EQ(shown(), hub);
  EXPECT_EQ(hub->setups.size(), 1u);
  EXPECT_THAT(hub->internal, ElementsAre(Value{{"layer", "world"}}));
  EXPECT_EQ(changes, 0);
  EXPECT_THAT(history_names(), IsEmpty());
}

TEST_F(AppRouterNavigationTest, AnEndingRunLandsOnTheEndingScreens) {
  router->navigate_to("farm_field", Value::object(), true);
  router->navigate_to("market", Value::object(), true);
  const std::vector<std::string> stack_before = history_names();
  end_the_run();
  h.frame();
  // The state change queues the ending: the bad-ending video first.
  EXPECT_EQ(route(), "bad_ending_video");
  // Any other navigation goes to the video meanwhile, with no params and no push.
  router->navigate_to("farm_field", Value{{"plot_id", 1}}, true);
  EXPECT_EQ(route(), "bad_ending_video");
  EXPECT_EQ(history_names(), stack_before);
  // The video's end opens the chapter ending; from there gameplay routes are dropped.
  shown()->playback.emit();
  EXPECT_EQ(route(), "chapter_ending");
  EXPECT_EQ(get_value(shown()->last_params(), "ad_context"), (Value{{"rewarded_ready", false}}));
  router->navigate_to("farm_field", Value::object(), true);
  EXPECT_EQ(route(), "chapter_ending");
  // The main menu stays reachable.
  router->navigate_to("main_menu");
  EXPECT_EQ(route(), "main_menu");
}

TEST_F(AppRouterNavigationTest, OnlyTheEndingGetsTheAdContext) {
  for (const char* r : {"farm_field", "tea_house", "headphone_hint"}) {
    router->navigate_to(r);
    EXPECT_FALSE(has(shown()->last_params(), "ad_context")) << r;
  }
  router->navigate_to("chapter_ending");
  EXPECT_TRUE(has(shown()->last_params(), "ad_context"));
}

class AppRouterTransitionTest : public RouterFixture {
 protected:
  void SetUp() override {
    RouterFixture::SetUp();
    project_settings::set_headless(false);
  }
  void TearDown() override {
    project_settings::set_headless(true);
    RouterFixture::TearDown();
  }
};

TEST_F(AppRouterTransitionTest, CinematicRoutesAreCoveredAndNavigationsMeanwhileDropped) {
  router->navigate_to("market", Value::object(), true);
  router->navigate_to("inventory", Value::object(), true);
  // An ordinary route switches at once.
  EXPECT_EQ(route(), "inventory");
  router->navigate_to("chapter_ending");
  EXPECT_TRUE(router->navigation_in_progress());
  gfx::Control* cover = router->get_node_as<gfx::Control>("NavigationTransitionMask");
  ASSERT_NE(cover, nullptr);
  EXPECT_EQ(cover->z_index(), AppRouter::TRANSITION_Z);
  ASSERT_TRUE(cover->material());
  EXPECT_EQ(cover->material()->effect(), "ink_dissolve");
  // Dropped whole, its reset too.
  router->navigate_to("farm_field", Value{{"_reset_navigation_root", true}});
  EXPECT_THAT(history_names(), ElementsAre("main_menu", "market"));
  router->handle_system_back();
  EXPECT_EQ(dialog_title(), "");
  h.advance(0.1);
  EXPECT_EQ(route(), "inventory");
  h.advance(0.05);
  EXPECT_EQ(route(), "chapter_ending");
  EXPECT_TRUE(router->navigation_in_progress());
  h.advance(0.2);
  EXPECT_FALSE(router->navigation_in_progress());
  EXPECT_EQ(router->get_node("NavigationTransitionMask"), nullptr);
  // Leaving the ending is covered too.
  router->navigate_to("world_hub", Value{{"layer", "home"}});
  EXPECT_TRUE(router->navigation_in_progress());
  h.advance(0.4);
  EXPECT_EQ(route(), "world_hub");
}

}  // namespace
}  // namespace tv::ui::test
