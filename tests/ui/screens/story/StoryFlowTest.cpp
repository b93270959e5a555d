// The opening and the end of a run through the real router: a new game goes
// through the headphone hint and the reader to the hub; a starving household
// reaches its bad ending, sees the film's still and the ending page, and
// comes back to play by restarting with memory.

#include <gmock/gmock.h>

#include "ui/routing/RouterFixture.h"
#include "ui/screens/ending/EndingScreen.h"
#include "ui/screens/story/HeadphoneHintScreen.h"
#include "ui/screens/story/StoryCinematicScreen.h"

namespace tv::ui::test {
namespace {

using ::testing::Contains;
using ::testing::IsEmpty;

class StoryFlowTest : public RouterFixture {
 protected:
  void SetUp() override {
    RouterFixture::SetUp();
    if (IsSkipped()) return;
    // The story and ending routes get their real screens; the hub stays a probe.
    for (const char* route : {"headphone_hint", "chapter_ending", "bad_ending_video"})
      gfx::LayoutRegistry::shared().remove(RouteTable::scene_path(route));
    RouteScreens::register_all();
  }
  /// Drags the page up until a player sees the text (at most a few screens).
  gfx::Control* scroll_to(std::string_view text) {
    for (int i = 0; i < 8; ++i) {
      gfx::Control* c = h.find_text(text, true);
      if (c != nullptr && h.is_seen(c) && c->global_rect().end().y < 1800.f) return c;
      h.drag({540, 1500}, {540, 700});
      h.frames(2);
    }
    return nullptr;
  }
  Value rest() const { return Value{{"type", "survival.execute_action"}, {"action_id", "rest_conserve"}}; }
};

TEST_F(StoryFlowTest, ANewGameReadsTheOpeningStoryAndLandsOnTheHomeHub) {
  ASSERT_TRUE(h.tap_text("开始游戏"));
  ASSERT_TRUE(pick_slot(1));  // the save-slot dialog
  ASSERT_EQ(route(), "headphone_hint");
  EXPECT_TRUE(h.find_text(HeadphoneHintScreen::HINT_TEXT));
  h.advance(5.0);
  EXPECT_EQ(route(), "headphone_hint") << "the hint stays about 5.8 seconds";
  h.advance(1.0);
  ASSERT_EQ(route(), "story_cinematic");
  EXPECT_THAT(h.visible_texts(), Contains("风从墙缝里钻进来，吹得窗纸哗哗作响。"));
  for (int i = 0; i < 8 && route() == "story_cinematic"; ++i) h.tap_text("继续");
  ASSERT_EQ(route(), "world_hub");
  EXPECT_EQ(get_string(shown()->last_params(), "layer"), "home");
  EXPECT_THAT(history_names(), IsEmpty()) << "home after the opening clears the way back";
  const Value story = router->game_data_center()->snapshot_story()["story"];
  EXPECT_THAT(story["read_story_script_ids"], Contains("ch1_act01_wake_house"));
}

TEST_F(StoryFlowTest, AStarvedHouseShowsItsFilmThenTheEndingPageAndRestartsWithMemory) {
  ASSERT_TRUE(h.tap_text("开始游戏"));
  ASSERT_TRUE(pick_slot(1));  // the save-slot dialog
  h.tap_text(HeadphoneHintScreen::HINT_TEXT);
  h.advance(0.6);
  ASSERT_EQ(route(), "story_cinematic");
  router->navigate_to("world_hub", Value{{"layer", "home"}, {"_reset_navigation_root", true}});
  h.frame();
  GameDataCenter* hub = router->game_data_center();
  hub->dispatch(Value{{"type", "mainline.consume_story"}});
  hub->dispatch(rest());
  hub->dispatch(rest());
  ASSERT_EQ(hub->run_status(), "ending");
  h.frames(3);
  ASSERT_EQ(route(), "bad_ending_video");
  h.tap_at({540, 960});
  EXPECT_EQ(route(), "bad_ending_video") << "the film cannot be skipped";
  h.advance(3.0);
  ASSERT_EQ(route(), "chapter_ending");
  EXPECT_THAT(h.visible_texts(), Contains("这一局为何败了"));
  h.screenshot("ending_bad_page");
  EXPECT_NE(scroll_to("破屋饿殍"), nullptr) << "the collection shows the ending met";

  // The free rewind has no fate node to go back to here: refused, the page stays.
  if (gfx::Control* rewind = scroll_to("回到最近命运节点")) {
    h.tap(rewind);
    EXPECT_EQ(route(), "chapter_ending");
  }
  auto* ending = dynamic_cast<EndingScreen*>(router->current_screen());
  ASSERT_NE(ending, nullptr);
  ASSERT_TRUE(h.tap(scroll_to("收录结局图鉴")));
  EXPECT_TRUE(ending->collection_focused());
  EXPECT_EQ(route(), "chapter_ending");

  h.screenshot("ending_bad_page_actions");
  const Value& ways = ending->view()["huimeng_actions"];
  ASSERT_EQ(ways[ways.size() - 2]["id"], "restart_with_memory");
  ASSERT_TRUE(h.tap(scroll_to(ways[ways.size() - 2]["title"].get<std::string>())));
  h.frames(2);
  EXPECT_EQ(route(), "world_hub");
  EXPECT_EQ(router->game_data_center()->run_status(), "playing");
  EXPECT_EQ(get_int(router->game_data_center()->state(), "day",
                    get_int(router->game_data_center()->state()["calendar_clock"], "absolute_day")),
            1);
}

}  // namespace
}  // namespace tv::ui::test
