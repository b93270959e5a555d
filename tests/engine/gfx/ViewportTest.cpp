// What the viewport tells screens about the device: the pointer shape under
// the mouse, the safe area and the orientation; through the real frame loop.

#include "engine/gfx/Viewport.h"

#include <gtest/gtest.h>

#include "OffscreenApp.h"
#include "engine/gfx/Button.h"

namespace tv::gfx {
namespace {

TEST(ViewportTest, TheHandShowsOverAMarkerAndTheArrowElsewhere) {
  test::OffscreenApp a;
  if (!a.ok()) GTEST_SKIP() << "no offscreen app";
  auto* marker = a.ui().add_child(std::make_unique<Button>("集市"));
  marker->set_rect({{400, 400}, {200, 200}});
  marker->set_default_cursor_shape(CursorShape::PointingHand);
  a.step();
  EXPECT_EQ(a.ui().cursor_shape(), CursorShape::Arrow);
  a.move({500, 500}, /*mouse=*/true);
  a.step();
  EXPECT_EQ(a.ui().cursor_shape(), CursorShape::PointingHand);
  marker->hide();
  a.step();
  EXPECT_EQ(a.ui().cursor_shape(), CursorShape::Arrow) << "a hidden marker shows no hand";
  marker->show();
  a.move({100, 100}, true);
  a.step();
  EXPECT_EQ(a.ui().cursor_shape(), CursorShape::Arrow);
}

TEST(ViewportTest, SafeAreaInsetsAndOrientationReachScreens) {
  test::OffscreenApp a;
  if (!a.ok()) GTEST_SKIP() << "no offscreen app";
  int safe_changes = 0;
  std::vector<Vec2> sizes;
  a.ui().safe_area_changed.connect([&] { ++safe_changes; });
  a.ui().size_changed.connect([&](Vec2 s) { sizes.push_back(s); });
  EXPECT_EQ(a.ui().safe_area_rect(), (Rect2{0, 0, 1080, 1920}));
  a.ui().set_safe_area_insets({0, 96, 0, 48});
  a.ui().set_safe_area_insets({0, 96, 0, 48});
  a.ui().set_safe_area_insets({-5, 96, 0, 48});  // nonsense counts as none
  a.step();
  EXPECT_EQ(safe_changes, 1);
  EXPECT_EQ(a.ui().safe_area_rect(), (Rect2{0, 96, 1080, 1776}));

  // The phone turns: the window comes back wide, the viewport with it.
  EXPECT_FALSE(a.ui().is_landscape());
  a.app().window().set_pixel_size({480, 270});
  a.step();
  EXPECT_TRUE(a.ui().is_landscape());
  ASSERT_FALSE(sizes.empty());
  EXPECT_GT(sizes.back().x, sizes.back().y);
  a.app().window().set_pixel_size({270, 480});
  a.step();
  EXPECT_FALSE(a.ui().is_landscape());
}

}  // namespace
}  // namespace tv::gfx
