// The two pages on the real router: reached by route name, leading to the
// market with the store's item, and left again by the way they came.

#include <gmock/gmock.h>

#include "ui/routing/RouterFixture.h"
#include "ui/screens/cooking/CookingScreen.h"
#include "ui/screens/storage/StorageScreen.h"

namespace tv::ui::test {
namespace {

class StorageRoutesTest : public RouterFixture {
 protected:
  void SetUp() override {
    RouterFixture::SetUp();
    if (IsSkipped()) return;
    // The real pages instead of the fixture's probes.
    for (const char* r : {"inventory", "cooking"})
      gfx::LayoutRegistry::shared().remove(RouteTable::scene_path(r));
    RouteScreens::register_all();
    router->navigate_to("world_hub");
    h.frames(3);
  }
};

TEST_F(StorageRoutesTest, TheStoreLeadsToTheMarketAndBack) {
  GameDataCenter* hub = router->game_data_center();
  ASSERT_NE(hub, nullptr);
  ASSERT_TRUE(hub->apply_effects(Value{{"inventory_change", {{"sweet_potato", 20}}}}));
  router->navigate_to("inventory", Value::object(), true);
  h.frames(30);
  ASSERT_EQ(route(), "inventory");
  ASSERT_NE(dynamic_cast<StorageScreen*>(router->current_screen()), nullptr);
  EXPECT_TRUE(h.find_text("家中口粮"));
  EXPECT_THAT(h.overlapping_texts(), ::testing::IsEmpty())
      << "the router's back button leaves the header clear";

  ASSERT_TRUE(h.tap_text("前往集市"));
  h.frames(30);
  ASSERT_EQ(route(), "market");
  EXPECT_EQ(shown()->last_params()["source_screen"], "storage");
  EXPECT_EQ(shown()->last_params()["storage_item_id"], "sweet_potato");
  router->go_back();
  h.frames(30);
  EXPECT_EQ(route(), "inventory");
}

TEST_F(StorageRoutesTest, TheStoveIsLeftByItsOwnBackButton) {
  router->navigate_to("cooking", Value::object(), true);
  h.frames(30);
  ASSERT_EQ(route(), "cooking");
  ASSERT_NE(dynamic_cast<CookingScreen*>(router->current_screen()), nullptr);
  ASSERT_TRUE(h.tap_text("‹ 返回"));
  h.frames(30);
  EXPECT_EQ(route(), "world_hub");
}

// The hub's xinhuo hotspot opens the store on its library: a source is claimed
// through the page, the relief entry's request comes back through the router,
// and the player closes the library and leaves the page.
TEST_F(StorageRoutesTest, TheHubOpensTheLibraryThatIsUsedAndLeft) {
  GameDataCenter* hub = router->game_data_center();
  ASSERT_NE(hub, nullptr);
  ASSERT_TRUE(
      hub->apply_effects(Value{{"set_flag", Value::array({"first_meal_done", "first_water_secured"})}}));
  ASSERT_TRUE(get_bool(hub->dispatch(Value{{"type", "xinhuo.mark_library_vo_played"}}), "success"));
  ASSERT_TRUE(get_bool(hub->dispatch(Value{{"type", "xinhuo.acknowledge_first_unlock"}}), "success"));
  router->navigate_to("inventory", Value{{"open_xinhuo", true}}, true);
  h.frames(30);
  ASSERT_EQ(route(), "inventory");
  ASSERT_TRUE(h.find_text("当前薪火：1"));

  ASSERT_TRUE(h.tap_text("兑换"));
  h.frames(2);
  EXPECT_EQ(get_int(dict_ref(hub->state(), "inventory"), "sweet_potato_slips"), 3);
  EXPECT_TRUE(h.find_text("状态：已领取", true));

  // Spent to nothing with the needle out of reach, the relief entry asks the router for a video.
  ASSERT_TRUE(h.tap_text("放大镜"));
  ASSERT_TRUE(h.tap_text("兑换"));
  h.frames(2);
  ASSERT_TRUE(h.find_text("当前薪火：0"));
  ASSERT_TRUE(h.tap_text("▶ 看广告续 1 点"));
  h.advance(1.2);
  EXPECT_TRUE(h.find_text("【火种库】", true)) << "the router's answer is said on the library's line";
  EXPECT_TRUE(h.find_text("▶ 看广告续 1 点")) << "and the entry can be pressed again";

  ASSERT_TRUE(h.tap_text("稍后再议"));
  h.frames(2);
  EXPECT_FALSE(h.find_text("当前薪火：0"));
  ASSERT_TRUE(h.tap_text("‹ 返回"));
  h.frames(30);
  EXPECT_EQ(route(), "world_hub");
}

}  // namespace
}  // namespace tv::ui::test
