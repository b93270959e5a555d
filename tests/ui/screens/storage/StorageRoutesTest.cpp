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

}  // namespace
}  // namespace tv::ui::test
