// Entering play from the main menu: a new game through the opening screens,
// continuing, restarting from an ending, and the hub replacements they make.

#include <gmock/gmock.h>

#include <filesystem>

#include "ui/gameplay/core/Chapter1InitialState.h"
#include "ui/routing/MenuOverlayHost.h"
#include "ui/routing/RouterFixture.h"

namespace tv::ui::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class AppRouterPlayTest : public RouterFixture {
 protected:
  // Fixed to slot 1, so it fits the tests that pick slot 1; the one that picks slot 2 checks the
  // session's active slot instead.
  std::filesystem::path save_file() const {
    return h.user_dir().file("saves/unbound/slot_01/chapter1_save.json");
  }
};

TEST_F(AppRouterPlayTest, ANewGameInAnEmptySlotGoesThroughTheHeadphoneHintToAFreshHub) {
  ASSERT_FALSE(std::filesystem::exists(save_file()));
  // Kept to compare addresses. A new game gives the router another data center, so this pointer is
  // not followed after the pick.
  GameDataCenter* before = router->game_data_center();
  ASSERT_TRUE(h.tap_text("开始游戏"));
  ASSERT_TRUE(pick_slot(1));
  EXPECT_EQ(route(), "headphone_hint");
  EXPECT_NE(router->game_data_center(), before);
  EXPECT_TRUE(std::filesystem::exists(save_file()));  // the new game is saved at once
  EXPECT_THAT(history_names(), ElementsAre("main_menu"));
  // The opening screens are not walked through here. The hint screen was handed the route and
  // params to go on to, and the test uses them as the opening would at its end.
  const Value params = shown()->last_params();
  EXPECT_EQ(get_string(params, "return_route"), "world_hub");
  // The opening hands these on; arriving home clears the way back.
  router->navigate_to(get_string(params, "return_route"), get_dict(params, "return_params"));
  EXPECT_EQ(route(), "world_hub");
  EXPECT_EQ(get_string(shown()->last_params(), "layer"), "home");
  EXPECT_THAT(history_names(), IsEmpty());
}

TEST_F(AppRouterPlayTest, ANewGameOverASaveAsksFirstAndCancelKeepsTheMenu) {
  // Writes slot 1 so that picking it finds a save. Without this the new game would start at once,
  // as in the empty-slot test, and no question would appear.
  session->persist_current();
  GameDataCenter* before = router->game_data_center();
  ASSERT_TRUE(h.tap_text("开始游戏"));
  ASSERT_TRUE(pick_slot(1));
  EXPECT_EQ(dialog_title(), "抹去旧账？");
  EXPECT_TRUE(h.find_text("重开新局后，当前这一局的进度将全部清空，天象与路线重新生成。此操作不可撤销。"));
  // The question sits on the menu host: the menu's buttons are blocked under it.
  EXPECT_TRUE(router->menu_overlay_host()->is_open());
  ASSERT_TRUE(h.tap_text("取消"));
  EXPECT_EQ(route(), "main_menu");
  EXPECT_EQ(router->game_data_center(), before);
  // The second pass shows that a cancelled question is asked again, and that confirming is what
  // replaces the data center.
  ASSERT_TRUE(h.tap_text("开始游戏"));
  ASSERT_TRUE(pick_slot(1));
  ASSERT_TRUE(h.tap_text("确认重开"));
  EXPECT_EQ(route(), "headphone_hint");
  EXPECT_NE(router->game_data_center(), before);
}

TEST_F(AppRouterPlayTest, ContinueOnAnEmptySlotStaysOnTheMenuWithANotice) {
  ASSERT_TRUE(h.tap_text("继续游戏"));
  // Nothing has been written to slot 2. A pick that fails must close the overlay and must not make
  // slot 2 the active one.
  ASSERT_TRUE(pick_slot(2));
  EXPECT_EQ(route(), "main_menu");
  EXPECT_FALSE(router->menu_overlay_host()->is_open());
  EXPECT_TRUE(h.find_text("这卷旧账尚未写下，请从开始游戏落笔。"));
  EXPECT_EQ(session->active_slot_id(), "slot_01");
}

TEST_F(AppRouterPlayTest, ContinueEntersTheHubOrTheEndingOfAnEndedRun) {
  session->persist_current();
  // The router goes elsewhere first, so the empty history checked after continuing is not just
  // that of a router that never moved.
  router->navigate_to("market", Value::object(), true);
  router->navigate_to("main_menu", Value::object(), true);
  h.frame();
  ASSERT_TRUE(h.tap_text("继续游戏"));
  ASSERT_TRUE(pick_slot(1));
  EXPECT_EQ(route(), "world_hub");
  EXPECT_EQ(get_string(shown()->last_params(), "layer"), "home");
  EXPECT_THAT(history_names(), IsEmpty());
  router->navigate_to("main_menu");
  // The slot and the taps stay the same as before; the ended run alone turns the destination from
  // the hub to the ending.
  end_the_run();
  h.frame();
  ASSERT_TRUE(h.tap_text("继续游戏"));
  ASSERT_TRUE(pick_slot(1));
  // Straight to the ending, without the video.
  EXPECT_EQ(route(), "chapter_ending");
  // Compares the whole value, so an extra param would fail as well as a missing one.
  EXPECT_EQ(shown()->last_params(), (Value{{"ad_context", {{"rewarded_ready", false}}}}));
}

TEST_F(AppRouterPlayTest, RestartFromTheEndingAsksWhenASaveExistsAndGoesHome) {
  session->persist_current();
  // The ending is opened by hand on a run that has not ended. The question comes from the save
  // written above, with the same title as the menu's but a body of its own.
  router->navigate_to("chapter_ending", Value::object(), true);
  GameDataCenter* before = router->game_data_center();
  router->restart_game();
  h.frame();
  EXPECT_EQ(dialog_title(), "抹去旧账？");
  EXPECT_TRUE(h.find_text("放弃当前这一局，进度与天象将全部重置，重新从烬原第一日踏出。此操作不可撤销。"));
  ASSERT_TRUE(h.tap_text("确认重开"));
  // A restart lands in the hub directly, while a new game from the menu passes the headphone hint
  // first.
  EXPECT_EQ(route(), "world_hub");
  EXPECT_EQ(get_string(shown()->last_params(), "layer"), "home");
  EXPECT_THAT(history_names(), IsEmpty());
  EXPECT_NE(router->game_data_center(), before);
  // No seed was asked for, so the test can check just its range, 1 to 9000 inclusive. The next
  // test asks for 4321 and checks it exactly.
  const int64_t seed = Chapter1InitialState::weather_seed_of(router->game_data_center()->state());
  EXPECT_GE(seed, 1);
  EXPECT_LE(seed, 9000);
}

TEST_F(AppRouterPlayTest, TheMenuStartOptionsReachTheNewGame) {
  router->main_menu_start_options = Value{{"weather_seed", 4321}};
  // The options given hold the seed alone; the build profile is added to them on the way.
  const Value options = router->new_game_options(router->main_menu_start_options);
  EXPECT_EQ(get_int(options, "weather_seed"), 4321);
  EXPECT_EQ(get_string(options, "build_profile"), "android_demo");
  ASSERT_TRUE(h.tap_text("开始游戏"));
  ASSERT_TRUE(pick_slot(1));
  EXPECT_EQ(Chapter1InitialState::weather_seed_of(router->game_data_center()->state()), 4321);
}

TEST_F(AppRouterPlayTest, AReplacedHubReachesTheShownScreenAndThePresenters) {
  router->navigate_to("farm_field");
  ProbeScreen* farm = shown();
  // The reset goes through the session, not the router, so the screen already on show must get the
  // new hub without a navigation.
  session->reset_chapter1();
  GameDataCenter* hub = router->game_data_center();
  EXPECT_EQ(farm->injected, hub);
  EXPECT_EQ(farm->hub, hub) << "set up again on the new game";
  EXPECT_EQ(farm->setups.back(), Value::object());
  // A save that fails is told to the player.
  session->save_failed.emit("  ");
  h.frame();
  // The reason sent with the signal is nothing but blanks, yet the notice still has to read as a
  // full sentence.
  EXPECT_TRUE(h.find_text("账本暂时没有写入，请稍后重试。", true));
}

}  // namespace
}  // namespace tv::ui::test
