// A first session through the real app shell: the main menu, a new game, the
// hub, the waking story, a gathering, a rest through the day seal, the next
// morning; and the hub's own swipe against the router's.

#include <gmock/gmock.h>

#include "app/RouteScreens.h"
#include "engine/core/SceneTree.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/ScrollContainer.h"
#include "services/session/GameSession.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/routing/AppRouter.h"
#include "ui/screens/world_hub/HubResultPopup.h"
#include "ui/screens/world_hub/WorldHubScreen.h"

namespace tv::ui::test {
namespace {

using ::testing::Contains;
using ::testing::IsEmpty;

class WorldHubSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TV_REQUIRE_SCREEN(h);
    RouteScreens::register_all();
    h.install_services();
    h.tree().root()->add_child(std::make_unique<GameSession>());
    router = h.mount(std::make_unique<AppRouter>());
    h.frames(2);
  }
  WorldHubScreen* hub_screen() const { return dynamic_cast<WorldHubScreen*>(router->current_screen()); }
  GameDataCenter* game() const { return router->game_data_center(); }
  gfx::Button* named_button(std::string_view name) {
    return dynamic_cast<gfx::Button*>(h.tree().root()->find_child(name, true));
  }
  /// Taps the result popup's button away and lets the hub refresh.
  void dismiss_result() {
    HubResultPopup* popup = hub_screen()->result_popup();
    ASSERT_TRUE(popup->is_shown());
    h.advance(0.8);  // the body is written in, the button shows
    ASSERT_TRUE(h.tap(named_button("ConfirmBtn")));
    h.frames(3);
    EXPECT_FALSE(popup->is_shown());
  }
  bool sees_containing(const std::string& part) const {
    for (const std::string& t : h.visible_texts())
      if (t.find(part) != std::string::npos) return true;
    return false;
  }

  ScreenHarness h;
  AppRouter* router = nullptr;
};

TEST_F(WorldHubSessionTest, ANewGameReachesTheHubAndAGatheringAndARestCrossTheDay) {
  ASSERT_TRUE(h.tap_text("开始游戏"));
  ASSERT_TRUE(h.tap_text("档案 1"));  // the save-slot dialog
  h.frames(3);
  if (router->current_screen_name() == "headphone_hint")
    router->navigate_to("world_hub", Value{{"layer", "home"}, {"_reset_navigation_root", true}});
  h.frames(3);
  ASSERT_EQ(router->current_screen_name(), "world_hub");
  ASSERT_NE(hub_screen(), nullptr);
  EXPECT_EQ(get_int(game()->state(), "day"), 1);
  EXPECT_TRUE(sees_containing("第1日"));
  // The crisis card is the waking story, inside the screen with everything else.
  EXPECT_THAT(h.visible_texts(), Contains("翻开主线"));
  EXPECT_THAT(h.texts_outside_screen(), IsEmpty());
  EXPECT_THAT(h.overlapping_texts(), IsEmpty());
  h.screenshot("world_hub_session_day1");

  // The story opens the day: in the reader when it is built (read here headless, then home as the
  // reader returns), else as a result on the hub.
  ASSERT_TRUE(h.tap_text("翻开主线"));
  h.frames(3);
  if (router->current_screen_name() == "story_cinematic") {
    game()->dispatch(Value{{"type", "mainline.consume_story"}, {"feedback_mode", "silent"}});
    router->navigate_to("world_hub", Value{{"layer", "home"}});
    h.frames(3);
  } else {
    EXPECT_TRUE(hub_screen()->result_popup()->is_shown());
    EXPECT_THAT(h.visible_texts(), Contains("残宅醒来"));
    dismiss_result();
  }
  ASSERT_EQ(router->current_screen_name(), "world_hub");
  EXPECT_NE(get_string(get_dict(*game()->snapshot_home(), "mainline"), "phase"), "story_pending");

  // Gathering: the labour ledger, a card, its result; the ledger follows after the result is put away.
  ASSERT_TRUE(h.tap_text("今日劳作"));
  h.frames(2);
  ASSERT_THAT(h.visible_texts(), Contains("今日劳作账"));
  const int64_t water_before = get_int(*game()->snapshot_home(), "water");
  auto* card = dynamic_cast<gfx::Control*>(h.tree().root()->find_child("LaborCard_muddy_hollow_water", true));
  ASSERT_NE(card, nullptr);
  auto* go = dynamic_cast<gfx::Button*>(card->find_child("LaborActionButton", true));
  ASSERT_NE(go, nullptr);
  if (auto* scroll = dynamic_cast<gfx::ScrollContainer*>(h.tree().root()->find_child("ScrollArea", true)))
    scroll->ensure_control_visible(card);
  h.frames(2);
  ASSERT_TRUE(h.tap(go));
  h.frames(2);
  EXPECT_THAT(h.visible_texts(), Contains("河床取水"));
  EXPECT_GT(get_int(*game()->snapshot_home(), "water"), water_before);
  h.advance(0.8);
  h.screenshot("world_hub_session_result");
  dismiss_result();
  EXPECT_THAT(h.visible_texts(), Contains("今日劳作账"));  // still open, refreshed
  ASSERT_TRUE(h.tap_text("收起劳作账"));
  h.frames(3);
  EXPECT_THAT(h.visible_texts(), Contains("歇息一下"));  // the underlay is back

  // Rest: the popup, the day seal, the settlement; the HUD shows the new morning.
  ASSERT_TRUE(h.tap_text("歇息一下"));
  h.frames(2);
  ASSERT_TRUE(h.tap(named_button("ConfirmButton")));
  h.frames(2);
  EXPECT_TRUE(hub_screen()->rest_running());
  EXPECT_EQ(get_int(game()->state(), "day"), 2);
  EXPECT_TRUE(sees_containing("第2日 · 拂晓"));  // the seal
  h.advance(3.2);
  EXPECT_FALSE(hub_screen()->rest_running());
  EXPECT_THAT(h.visible_texts(), Contains("次日结算"));
  EXPECT_THAT(h.visible_texts(), Contains("返回"));
  ASSERT_TRUE(h.tap_text("返回"));
  h.frames(3);
  EXPECT_TRUE(sees_containing("第2日"));
  EXPECT_THAT(h.texts_outside_screen(), IsEmpty());
  h.screenshot("world_hub_session_day2");
}

TEST_F(WorldHubSessionTest, ASwipeFromAHomeHotspotMovesNothingAndAFreeSwipeMovesOneLayer) {
  router->navigate_to("world_hub", Value{{"layer", "home"}});
  h.frames(3);
  ASSERT_NE(hub_screen(), nullptr);
  gfx::Control* jar = h.find_text("米缸 · 空", true);
  ASSERT_NE(jar, nullptr);
  const gfx::Rect2 r = jar->global_rect();
  const gfx::Vec2 at = r.pos + r.size * 0.5f;
  // Rightward from the rice jar: neither the jar nor the router's swipe to the manor.
  h.drag(at, at + gfx::Vec2{240, 0});
  h.advance(1.0);
  EXPECT_EQ(router->current_screen_name(), "world_hub");
  EXPECT_EQ(hub_screen()->current_layer(), "home");
  EXPECT_FALSE(h.find_text("米缸 · 空", true) == nullptr);  // no route opened
  // Leftward over open ground: the next layer.
  h.drag({540, 1100}, {300, 1100});
  h.advance(1.0);
  EXPECT_EQ(hub_screen()->current_layer(), "manor");
  // Rightward back: the previous one.
  h.drag({300, 1100}, {600, 1100});
  h.advance(1.0);
  EXPECT_EQ(hub_screen()->current_layer(), "home");
  EXPECT_EQ(router->current_screen_name(), "world_hub");
}

}  // namespace
}  // namespace tv::ui::test
