// The workshop and the tech tree on the real router: opened from the hub as
// its entries open them, left by their own back arrows, and the unbuilt
// workshop's button leading to the build map with the workshop in focus.

#include <gmock/gmock.h>

#include "ui/routing/RouterFixture.h"
#include "ui/screens/tech/TechTreeScreen.h"
#include "ui/screens/workshop/WorkshopScreen.h"

namespace tv::ui::test {
namespace {

class WorkshopRoutesTest : public RouterFixture {
 protected:
  void SetUp() override {
    RouterFixture::SetUp();
    if (IsSkipped()) return;
    for (const char* r : {"workshop", "tech_tree"})
      gfx::LayoutRegistry::shared().remove(RouteTable::scene_path(r));
    RouteScreens::register_all();
    // The build map stands in as a probe where its page is not registered.
    const std::string build = RouteTable::scene_path("village_build");
    if (!gfx::LayoutRegistry::shared().has(build)) {
      gfx::LayoutRegistry::shared().add(build, [] { return std::make_unique<ProbeScreen>("village_build"); });
      added_build_probe = true;
    }
    router->navigate_to("world_hub");
    h.frames(3);
  }
  void TearDown() override {
    if (added_build_probe) gfx::LayoutRegistry::shared().remove(RouteTable::scene_path("village_build"));
    RouterFixture::TearDown();
  }
  bool added_build_probe = false;
};

TEST_F(WorkshopRoutesTest, TheWorkshopIsReachedUsedAndLeft) {
  router->navigate_to("workshop", Value::object(), true);
  h.frames(30);
  ASSERT_EQ(route(), "workshop");
  ASSERT_NE(dynamic_cast<WorkshopScreen*>(router->current_screen()), nullptr);
  EXPECT_TRUE(h.find_text("制作队列"));
  EXPECT_THAT(h.overlapping_texts(), ::testing::IsEmpty()) << "the page shows its own back arrow";

  ASSERT_TRUE(h.tap_text("‹"));
  h.frames(30);
  EXPECT_EQ(route(), "world_hub");

  // Before the workshop stands, its button leads to the build map, and the way back keeps the page.
  router->navigate_to("workshop", Value::object(), true);
  h.frames(30);
  ASSERT_TRUE(h.tap_text("先营建土法工坊"));
  h.frames(30);
  EXPECT_EQ(route(), "village_build");
  if (ProbeScreen* probe = shown()) {
    EXPECT_EQ(probe->last_params()["focus_id"], "workshop");
  }
  ASSERT_FALSE(router->history_stack().empty());
  EXPECT_EQ(router->history_stack().back().name, "workshop");
  EXPECT_EQ(router->history_stack().back().params["focus_id"], "water_bag");
}

TEST_F(WorkshopRoutesTest, TheTechTreeIsReachedAndLeftByItsBackArrow) {
  router->navigate_to("tech_tree", Value::object(), true);
  h.frames(30);
  ASSERT_EQ(route(), "tech_tree");
  auto* tree = dynamic_cast<TechTreeScreen*>(router->current_screen());
  ASSERT_NE(tree, nullptr);
  EXPECT_TRUE(h.find_text("薪火天工录"));
  ASSERT_TRUE(h.tap_text("‹"));
  h.frames(30);
  EXPECT_EQ(route(), "world_hub");
}

}  // namespace
}  // namespace tv::ui::test
