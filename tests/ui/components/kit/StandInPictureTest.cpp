// A picture on a page: the packaged file when it is there, else the kit's
// stand-in with its words; stand-ins are painted once and shared.
#include "ui/components/kit/StandInPicture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/gfx/VBoxContainer.h"
#include "ui/components/PackagedPictures.h"
#include "ui/harness/ScreenHarness.h"

namespace tv::ui::test {
namespace {

using ::testing::Contains;
using ::testing::Not;

const Value GRAIN_SHOP{{"shop", "grain"}, {"sign", "米行粮栈"}};

TEST(StandInPictureTest, APackagedPictureComesFirstAndTheStandInOnlyWhereItIsMissing) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  PackagedPictures pictures;
  pictures.add("assets/images/test/shop.png", 64, 64);
  auto* column = h.mount(std::make_unique<gfx::VBoxContainer>("Column"));
  column->set_full_rect();
  auto* shipped = column->add_child(std::make_unique<StandInPicture>("shop_front", GRAIN_SHOP, "Shipped"));
  shipped->set_custom_minimum_size({0, 600});
  shipped->set_image_path("assets/images/test/shop.png");
  h.frames(2);
  EXPECT_TRUE(shipped->has_image());
  EXPECT_THAT(h.visible_texts(), Not(Contains("米行粮栈"))) << "a real picture carries its own sign";

  shipped->set_image_path("assets/images/test/missing.png");
  h.frames(2);
  EXPECT_FALSE(shipped->has_image());
  EXPECT_THAT(h.visible_texts(), Contains("米行粮栈"));
}

TEST(StandInPictureTest, AStandInIsPaintedOnceForEverySizeItIsShownAt) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  auto* column = h.mount(std::make_unique<gfx::VBoxContainer>("Column"));
  column->set_full_rect();
  // These parameters differ from GRAIN_SHOP, so a painting from the test above cannot serve here
  // and hide the first count.
  const Value params{{"shop", "pawn"}, {"sign", "恒通当铺"}};
  auto* a = column->add_child(std::make_unique<StandInPicture>("shop_front", params, "A"));
  // The names "A" and "B" differ, yet scene, parameters and size match, so one painting must serve
  // both.
  auto* b = column->add_child(std::make_unique<StandInPicture>("shop_front", params, "B"));
  a->set_custom_minimum_size({0, 500});
  b->set_custom_minimum_size({0, 500});
  // Frames step the tree without drawing; a picture is painted when the
  // screen is drawn, so each step is looked at.
  const int before = StandInPicture::painted_count();
  h.frames(5);
  h.screenshot("standin_once_1");
  EXPECT_EQ(StandInPicture::painted_count(), before + 1) << "two pictures alike share one painting";
  h.frames(10);
  h.screenshot("standin_once_2");
  EXPECT_EQ(StandInPicture::painted_count(), before + 1) << "later frames paint nothing";
  // Only b grows, so a keeps using the painting already made and the count rises by one.
  b->set_custom_minimum_size({0, 700});
  h.frames(3);
  h.screenshot("standin_once_3");
  EXPECT_EQ(StandInPicture::painted_count(), before + 2) << "a new size is painted once more";
  b->set_scene("shop_front", Value{{"shop", "broker"}, {"sign", "牙行订单"}});
  h.frames(3);
  h.screenshot("standin_once_4");
  EXPECT_EQ(StandInPicture::painted_count(), before + 3);
  EXPECT_THAT(h.visible_texts(), Contains("牙行订单"));
  // The sign of a must survive b's change of scene, although both began with the same painting.
  EXPECT_THAT(h.visible_texts(), Contains("恒通当铺"));
}

}  // namespace
}  // namespace tv::ui::test
