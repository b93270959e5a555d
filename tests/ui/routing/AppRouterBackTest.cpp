// System back (Escape, the Android back key), the two questions, swipes and
// quitting.

#include <gmock/gmock.h>

#include <filesystem>

#include "engine/core/ProjectSettings.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/Viewport.h"
#include "ui/routing/MenuOverlayHost.h"
#include "ui/routing/RouterFixture.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Sends back in two forms: a bare cancel action and key 27 carrying the same action. Both helpers
// run a frame after the push, so a test can check the outcome straight away.
class AppRouterBackTest : public RouterFixture {
 protected:
  void press_back() {
    h.viewport().push_input(gfx::InputEvent::action_event(gfx::kActionCancel, true));
    h.frame();
  }
  void press_escape() {
    h.viewport().push_input(gfx::InputEvent::key_event(27, true, gfx::kActionCancel));
    h.frame();
  }
};

TEST_F(AppRouterBackTest, OnTheMainMenuBackAsksToLeaveAndASecondBackClosesTheQuestion) {
  press_back();
  EXPECT_EQ(dialog_title(), "要离开烬原吗？");
  EXPECT_TRUE(h.find_text("离开后本地账本已经保留，下次可以从这里继续。"));
  press_escape();
  // An empty title is how these tests read that no question is open.
  EXPECT_EQ(dialog_title(), "");
  EXPECT_EQ(route(), "main_menu");
  // Cancel closes it too, and nothing quits.
  press_back();
  EXPECT_TRUE(h.tap_text("取消"));
  EXPECT_EQ(dialog_title(), "");
  EXPECT_FALSE(router->menu_quit_requested());
}

TEST_F(AppRouterBackTest, ConfirmingTheQuitSavesAndInTestModeKeepsRunning) {
  int quits = 0;
  // Counts calls in place of a real exit, which lets the test carry on after a confirmed quit.
  router->set_quit_handler([&] { ++quits; });
  project_settings::set(PlatformBootGate::TEST_MODE_SETTING, true);
  press_back();
  ASSERT_TRUE(h.tap_text("退出"));
  EXPECT_TRUE(router->menu_quit_requested());
  EXPECT_FALSE(session->is_dirty());
  // The save must exist although the handler has not run, so saving does not depend on the process
  // really ending.
  EXPECT_TRUE(std::filesystem::exists(h.user_dir().file("saves/unbound/slot_01/chapter1_save.json")));
  EXPECT_EQ(quits, 0);
  // With the setting erased, the same answer reaches the handler and the count goes from 0 to 1.
  // The earlier request does not stop the question from opening a second time.
  project_settings::erase(PlatformBootGate::TEST_MODE_SETTING);
  press_back();
  ASSERT_TRUE(h.tap_text("退出"));
  EXPECT_EQ(quits, 1);
}

TEST_F(AppRouterBackTest, OnAGameScreenBackAsksToReturnToTheMenuWithoutAskingTheScreen) {
  // Entering the market pushes nothing, while entering the farm pushes the market. The stack
  // therefore holds one entry that back could return to, yet back must still ask about the menu,
  // and confirming must empty the stack.
  router->navigate_to("market", Value::object(), false);
  router->navigate_to("farm_field", Value::object(), true);
  ProbeScreen* farm = shown();
  press_back();
  EXPECT_EQ(dialog_title(), "要返回主菜单吗？");
  // Unlike the world hub, the farm is not offered the back press at all.
  EXPECT_EQ(farm->back_calls, 0);
  // While the question is open back does nothing; only its buttons answer it.
  press_back();
  EXPECT_EQ(dialog_title(), "要返回主菜单吗？");
  EXPECT_TRUE(router->return_to_menu_confirmation_active());
  ASSERT_TRUE(h.tap_text("返回主菜单"));
  EXPECT_EQ(route(), "main_menu");
  EXPECT_THAT(history_names(), IsEmpty());
  EXPECT_FALSE(router->return_to_menu_confirmation_active());
}

TEST_F(AppRouterBackTest, TheWorldHubStepsBackInsideItselfFirst) {
  router->navigate_to("world_hub", Value{{"layer", "manor"}});
  ProbeScreen* hub = shown();
  // Scripted replies to the router: true means the hub used the press itself, so no question
  // appears; false hands it back, and the router then asks.
  hub->back_answers = {true, false};
  press_back();
  EXPECT_EQ(hub->back_calls, 1);
  EXPECT_EQ(dialog_title(), "");
  press_back();
  EXPECT_EQ(hub->back_calls, 2);
  EXPECT_EQ(dialog_title(), "要返回主菜单吗？");
  ASSERT_TRUE(h.tap_text("取消"));
  // Cancelling must leave the hub as the shown route and also clear the confirmation flag, not
  // just hide the dialog.
  EXPECT_EQ(route(), "world_hub");
  EXPECT_FALSE(router->return_to_menu_confirmation_active());
}

TEST_F(AppRouterBackTest, BackClosesTheTopModalFirst) {
  // An overlay on the menu host: closed, nothing asked.
  router->menu_overlay_host()->mount(std::make_unique<gfx::Control>("SomeOverlay"));
  ASSERT_TRUE(router->menu_overlay_host()->is_open());
  press_back();
  EXPECT_FALSE(router->menu_overlay_host()->is_open());
  EXPECT_EQ(dialog_title(), "");
  // The main menu's own settings panel is no router overlay: back asks to leave.
  router->open_settings();
  EXPECT_TRUE(h.find_text("背景音乐"));
  press_back();
  EXPECT_EQ(dialog_title(), "要离开烬原吗？");
}

TEST_F(AppRouterBackTest, EscapeOnTheBadEndingVideoDoesNothing) {
  router->navigate_to("bad_ending_video");
  // Both forms are sent, since a key event and a bare action could be handled on different paths.
  press_escape();
  press_back();
  EXPECT_EQ(dialog_title(), "");
  EXPECT_EQ(route(), "bad_ending_video");
}

TEST_F(AppRouterBackTest, SwipesMoveBetweenTheWorldLayers) {
  struct Row {
    const char* name;
    const char* from;
    gfx::Vec2 delta;
    const char* want_route;
    const char* want_layer;
    std::vector<std::string> want_history;
  } rows[] = {
      {"too short", "world_hub", {85, 0}, "world_hub", "home", {}},
      {"right to manor", "world_hub", {100, 70}, "world_hub", "manor", {}},
      {"too steep", "world_hub", {100, 80}, "world_hub", "home", {}},
      {"left on the hub", "world_hub", {-200, 0}, "world_hub", "home", {}},
      {"left on the overview", "village_overview", {-120, 10}, "world_hub", "world", {"village_overview"}},
      {"right on the overview", "village_overview", {120, 10}, "world_hub", "home", {"village_overview"}},
  };
  for (const Row& r : rows) {
    router->navigate_to("main_menu");
    // The reset key empties the stack left by the previous row. The passthrough key keeps
    // village_overview a page of its own; without it that route would be turned into the hub's
    // manor layer.
    router->navigate_to(r.from, Value{{"_reset_navigation_root", true}, {"_world_hub_passthrough", true}});
    // Puts the hub back on home, because an earlier row may have left it elsewhere: "right to
    // manor" ends on manor, and the next row expects home. Wrapping the name in std::string
    // compares text instead of pointers.
    if (r.from == std::string("world_hub")) router->navigate_to("world_hub", Value{{"layer", "home"}});
    router->handle_global_swipe(r.delta);
    EXPECT_EQ(route(), r.want_route) << r.name;
    // The state is optional, so it is checked before the next line dereferences it.
    ASSERT_TRUE(shown()->state) << r.name;
    EXPECT_EQ(get_string(*shown()->state, "layer"), r.want_layer) << r.name;
    EXPECT_EQ(history_names(), r.want_history) << r.name;
  }
  // A real drag across the hub lands the same way; not while an overlay is open.
  router->navigate_to("world_hub", Value{{"layer", "home"}});
  router->menu_overlay_host()->mount(std::make_unique<gfx::Control>("SomeOverlay"));
  // Goes 300 to the right, well past the limit, so only the open overlay can be what stops it. The
  // same drag after the overlay is cleared reaches manor.
  h.drag({300, 1000}, {600, 1000});
  EXPECT_EQ(get_string(*shown()->state, "layer"), "home");
  router->menu_overlay_host()->clear();
  h.frame();
  h.drag({300, 1000}, {600, 1000});
  EXPECT_EQ(get_string(*shown()->state, "layer"), "manor");
}

TEST_F(AppRouterBackTest, ThePageBackButtonGoesBackAndHidesWhereAScreenHasItsOwn) {
  router->navigate_to("world_hub", Value{{"layer", "home"}});
  EXPECT_FALSE(router->world_hub_back_button()->is_visible());
  // Pushes the hub, which gives the page button an entry to return to.
  router->navigate_to("farm_field", Value::object(), true);
  EXPECT_TRUE(router->world_hub_back_button()->is_visible());
  EXPECT_TRUE(h.tap_text("‹ 返回"));
  EXPECT_EQ(route(), "world_hub");
  router->navigate_to("tea_house");
  EXPECT_TRUE(router->world_hub_back_button()->is_visible());
  // Marks an instance that is about to be dropped: tea_house is not cached, so the next visit must
  // not inherit the mark.
  shown()->set_meta(RoutedScreen::OWNS_PAGE_BACK_META, true);
  router->navigate_to("market");
  router->navigate_to("tea_house");
  EXPECT_TRUE(router->world_hub_back_button()->is_visible());  // a new tea house: no meta
  router->current_screen()->set_meta(RoutedScreen::OWNS_PAGE_BACK_META, true);
  // The mark was set after the route was entered, so a layout pass runs before the button is
  // looked at again.
  router->apply_safe_area_for_viewport({1080, 2400});
  EXPECT_FALSE(router->world_hub_back_button()->is_visible());
}

TEST_F(AppRouterBackTest, SafeAreaFollowsTheRouteAndTheViewportOverride) {
  router->navigate_to("farm_field");
  h.frame();
  // Looked up by node path, so renaming either node in the shell makes this null.
  auto* margin = router->get_node_as<gfx::MarginContainer>("AppShell/SafeAreaMargin");
  ASSERT_NE(margin, nullptr);
  const SafeAreaMargins page = UIStyle::safe_area_margins_for_viewport({1080, 1920}, false);
  EXPECT_EQ(margin->margin(gfx::Side::Top), float(page.top));
  router->navigate_to("market");
  h.frame();
  // The market is a full-screen route and gets no margin, where the farm gets the page margin.
  EXPECT_EQ(margin->margin(gfx::Side::Top), 0.f);
  router->navigate_to("farm_field");
  router->apply_safe_area_for_viewport({1080, 2400});
  h.frame();
  const SafeAreaMargins tall = UIStyle::safe_area_margins_for_viewport({1080, 2400}, false);
  EXPECT_EQ(margin->margin(gfx::Side::Top), float(tall.top));
  // The button is placed from the same margins as the page, 18 in from the left one and 16 below
  // the top one.
  EXPECT_EQ(router->world_hub_back_button()->position(),
            (gfx::Vec2{float(tall.left + 18), float(tall.top + 16)}));
  // The override is ignored, not clamped: the margin returns to the 1080 by 1920 value instead of
  // staying at the tall one.
  router->apply_safe_area_for_viewport({1, 2400});  // not a size: the real one
  h.frame();
  EXPECT_EQ(margin->margin(gfx::Side::Top), float(page.top));
  router->clear_safe_area_viewport_override();
  h.frame();
  EXPECT_EQ(margin->margin(gfx::Side::Top), float(page.top));
}

}  // namespace
}  // namespace tv::ui::test
