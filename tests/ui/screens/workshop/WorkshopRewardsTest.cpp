// The workshop's two rewarded entries end to end on the desktop road: the
// real router and coordinator, the mock video that plays to its end at once,
// and the page that shows what the reward did.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/RouteScreens.h"
#include "engine/core/Files.h"
#include "engine/gfx/Tween.h"
#include "services/session/GameSession.h"
#include "ui/ads/AdService.h"
#include "ui/components/feedback/GlobalToastLayer.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/routing/AppRouter.h"
#include "ui/routing/AppServices.h"
#include "ui/screens/workshop/WorkshopScreen.h"

namespace tv::ui {
namespace {

using ::testing::Contains;
using ::testing::Not;

// Drives the workshop's two ad rewards through the real router and checks both the game state and
// the texts on the page. SetUp mounts the services, then the router, starts a known game with a
// level 1 workshop and one batch under way, and goes to the workshop page. The tests then either
// tap through the ad or emit the page's own request signal, run frames so the result can reach the
// screen, and read it back through the session's state, the toast layer and the visible texts.
class WorkshopRewardsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TV_REQUIRE_SCREEN(h);
    files::set_res_root(TOLVASH_TEST_RES_DIR);
    RouteScreens::register_all();
    h.install_services();
    AppServices::mount(h.tree());
    session = GameSession::find_under(h.tree().root());
    router = h.mount(std::make_unique<AppRouter>());
    h.frames(2);
    // The prompt may or may not come up, so its absence is no failure; when it does, it is
    // dismissed before the setup goes on.
    if (h.find_text("暂不绑定") != nullptr) {
      ASSERT_TRUE(h.tap_text("暂不绑定"));
    }
    h.frames(2);
    AdService* ads = AdService::find_under(h.tree().root());
    ASSERT_NE(ads, nullptr);
    // The fixed weather seed gives every run the same start, and the ad settings come from the
    // mounted service, which is why it must be found first.
    session->reset_chapter1(Value{{"ads_config", ads->config_snapshot()}, {"weather_seed", 17}});
    h.frames(1);
    GameDataCenter* hub = router->game_data_center();
    ASSERT_NE(hub, nullptr);
    // The whole level table is read, changed in one entry and written back, so the other
    // buildings' levels go along in the effect.
    Value levels = get_dict(dict_ref(hub->state(), "manor"), "building_levels");
    levels["workshop"] = 1;
    ASSERT_TRUE(hub->apply_effects(Value{{"manor_change", Value{{"building_levels", levels}}}}));
    // Starts the batch that the instant finish test expects to see in progress when the page
    // opens.
    ASSERT_TRUE(
        get_bool(hub->dispatch(Value{{"type", "workshop.craft"}, {"recipe_id", "water_bag"}}), "success"));
    router->navigate_to("workshop", Value::object(), true);
    h.frames(3);
    h.advance(0.4);  // the switch's cover takes taps until it lifts
    ASSERT_NE(dynamic_cast<WorkshopScreen*>(router->current_screen()), nullptr);
  }
  // Tweens are stopped before the nodes leave the tree. The null checks matter because SetUp can
  // stop at a failed assertion before either pointer is set.
  void TearDown() override {
    gfx::Tween::kill_all();
    if (router != nullptr) h.viewport().remove_child(router);
    if (session != nullptr) h.tree().root()->remove_child(session);
  }
  int64_t held(const char* item) const {
    return get_int(dict_ref(router->game_data_center()->state(), "inventory"), item, 0);
  }
  // Prefers the newest toast still waiting and falls back to the one on show; with no layer the
  // result is an empty string.
  std::string toast_body() {
    GlobalToastLayer* layer = GlobalToastLayer::find_in_tree(h.tree().root());
    if (layer == nullptr) return {};
    if (!layer->queue().empty()) return layer->queue().back().body;
    return layer->current().body;
  }

  test::ScreenHarness h;
  GameSession* session = nullptr;
  AppRouter* router = nullptr;
};

TEST_F(WorkshopRewardsTest, TheInstantFinishLandsTheBatchAtTheFire) {
  EXPECT_THAT(h.visible_texts(), Contains("制作中"));
  // Counted after the craft was started, so the later rise of exactly one is the finished batch: 0
  // held becomes 1.
  const int64_t bags = held("water_bag");
  ASSERT_TRUE(h.tap_text("看广告·立刻落成"));
  h.frames(20);
  ASSERT_TRUE(h.tap_text("看广告落成"));  // the mock video plays to its end at once
  h.frames(6);
  EXPECT_EQ(held("water_bag"), bags + 1);
  EXPECT_THAT(h.visible_texts(), Not(Contains("制作中")));
  EXPECT_THAT(h.visible_texts(), Not(Contains("看广告·立刻落成"))) << "nothing left at the fire";
  EXPECT_FALSE(toast_body().empty());
  // A failure notice would also fill the toast, so a body that isn't empty proves too little by
  // itself.
  EXPECT_NE(toast_body(), "广告奖励服务暂不可用");
}

TEST_F(WorkshopRewardsTest, TheQueueSlotOpensATemporaryWorkbench) {
  EXPECT_THAT(h.visible_texts(), Not(Contains(::testing::HasSubstr("临时工位·"))));
  auto* screen = dynamic_cast<WorkshopScreen*>(router->current_screen());
  screen->rewarded_workshop_requested.emit("workshop_queue_slot");
  h.frames(6);
  EXPECT_THAT(h.visible_texts(), Contains(::testing::HasSubstr("临时工位·广告工位｜剩余 60 分钟")));
  // The tag stays on its card, clear of the craftsmen's title below.
  gfx::Control* tag = h.find_text("临时工位·", true);
  gfx::Control* title = h.find_text("工匠分配");
  ASSERT_NE(tag, nullptr);
  ASSERT_NE(title, nullptr);
  // The card is taken to be two levels above the tag, so a change in that nesting breaks this
  // lookup.
  auto* card = dynamic_cast<gfx::Control*>(tag->get_parent()->get_parent());
  ASSERT_NE(card, nullptr);
  EXPECT_LE(tag->global_rect().end().y, card->global_rect().end().y + 0.5f);
  EXPECT_LE(tag->global_rect().end().y, title->global_rect().pos.y);
}

}  // namespace
}  // namespace tv::ui
