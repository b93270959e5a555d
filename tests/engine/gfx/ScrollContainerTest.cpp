#include <gtest/gtest.h>

#include "engine/gfx/Button.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/VBoxContainer.h"
#include "engine/gfx/Viewport.h"

namespace tv::gfx {
namespace {

// A 400 x 500 scroll view over a column of ten 100-high buttons.
struct ScrollScene : testing::Test {
  Viewport vp{{400, 600}};
  ScrollContainer* scroll = nullptr;
  std::vector<Button*> buttons;
  std::vector<int> presses = std::vector<int>(10, 0);
  void SetUp() override {
    scroll = vp.make_child<ScrollContainer>();
    scroll->set_rect({0, 50, 400, 500});
    auto* col = scroll->make_child<VBoxContainer>();
    col->set_separation(0);
    for (int i = 0; i < 10; ++i) {
      auto* b = col->make_child<Button>("项 " + std::to_string(i));
      b->set_custom_minimum_size({0, 100});
      b->pressed.connect([this, i] { ++presses[i]; });
      buttons.push_back(b);
    }
    vp.layout();
  }
  void drag(Vec2 from, Vec2 to, int steps, uint64_t t0 = 1000, uint64_t dt = 16) {
    vp.push_input(InputEvent::touch(from, true, 0, t0));
    Vec2 last = from;
    for (int i = 1; i <= steps; ++i) {
      Vec2 p = from + (to - from) * (float(i) / steps);
      vp.push_input(InputEvent::touch_move(p, p - last, 0, t0 + dt * i));
      last = p;
    }
    vp.push_input(InputEvent::touch(to, false, 0, t0 + dt * (steps + 1)));
  }
};

TEST_F(ScrollScene, DragScrollsAndThePressedButtonIsNotActivated) {
  EXPECT_EQ(scroll->max_scroll(), (Vec2{0, 500}));
  drag({200, 400}, {200, 200}, 10, 1000, 40);
  EXPECT_GT(scroll->scroll().y, 150.f);
  EXPECT_LE(scroll->scroll().y, 500.f);
  for (int p : presses) EXPECT_EQ(p, 0);
  EXPECT_FALSE(buttons[3]->is_pressing());
}

TEST_F(ScrollScene, ShortTapStillReachesTheChild) {
  // Moves 10 px: under the drag threshold.
  drag({200, 120}, {205, 130}, 2);
  EXPECT_EQ(scroll->scroll(), (Vec2{0, 0}));
  EXPECT_EQ(presses[0], 1);
  int total = 0;
  for (int p : presses) total += p;
  EXPECT_EQ(total, 1);
}

TEST_F(ScrollScene, FlingKeepsGoingAfterAFastReleaseAndStaysInRange) {
  drag({200, 500}, {200, 300}, 4, 1000, 10);  // 200 px in 40 ms
  float at_release = scroll->scroll().y;
  EXPECT_TRUE(scroll->is_flinging());
  for (int i = 0; i < 120 && scroll->is_flinging(); ++i) scroll->step_fling(1.0 / 60);
  EXPECT_FALSE(scroll->is_flinging());
  EXPECT_GT(scroll->scroll().y, at_release);
  EXPECT_LE(scroll->scroll().y, 500.f);
}

TEST_F(ScrollScene, WheelEnsureVisibleAndClamping) {
  vp.push_input(InputEvent::mouse_wheel({200, 300}, {0, -1}));  // over a button: still scrolls
  EXPECT_EQ(scroll->scroll().y, 80.f);
  scroll->ensure_control_visible(buttons[8]);  // 800..900 must fit in 500
  EXPECT_EQ(scroll->scroll().y, 400.f);
  scroll->ensure_control_visible(buttons[1]);
  EXPECT_EQ(scroll->scroll().y, 100.f);
  scroll->set_scroll({50, 9999});
  EXPECT_EQ(scroll->scroll(), (Vec2{0, 500}));
  // The content moved with the offset: the last button's bottom is the view's bottom.
  EXPECT_EQ(buttons[9]->global_rect().end().y, 550.f);
}

TEST(ScrollContainerTest, ContentThatFitsNeverStealsTheChildsPress) {
  Viewport vp({400, 600});
  auto* scroll = vp.make_child<ScrollContainer>();
  scroll->set_rect({0, 0, 400, 600});
  // A move past the container's threshold that is still a tap for the button
  // (past the button's own it would be a drag whoever holds it).
  scroll->set_drag_threshold(8);
  auto* b = scroll->make_child<Button>("短");
  b->set_custom_minimum_size({0, 100});
  int presses = 0;
  b->pressed.connect([&] { ++presses; });
  vp.layout();
  vp.push_input(InputEvent::touch({100, 50}, true));
  vp.push_input(InputEvent::touch_move({100, 65}, {0, 15}));
  vp.push_input(InputEvent::touch({100, 65}, false));
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(scroll->scroll(), (Vec2{0, 0}));
}

TEST(ScrollContainerTest, HorizontalOnlyScrollsSideways) {
  Viewport vp({400, 300});
  auto* scroll = vp.make_child<ScrollContainer>();
  scroll->set_rect({0, 0, 400, 300});
  scroll->set_vertical_enabled(false);
  scroll->set_horizontal_enabled(true);
  auto* row = scroll->make_child<HBoxContainer>();
  for (int i = 0; i < 6; ++i) row->make_child<ColorRect>()->set_custom_minimum_size({150, 50});
  vp.layout();
  EXPECT_EQ(row->size().y, 300.f);  // fitted on the axis that does not scroll
  vp.push_input(InputEvent::mouse_button({300, 150}, true));
  // A vertical move, however long, is not a drag here.
  vp.push_input(InputEvent::mouse_motion({300, 20}, {0, -130}, 0, 1));
  EXPECT_FALSE(scroll->is_dragging());
  vp.push_input(InputEvent::mouse_motion({100, 20}, {-200, 0}, 0, 1));
  vp.push_input(InputEvent::mouse_button({100, 20}, false));
  EXPECT_GT(scroll->scroll().x, 0.f);
  EXPECT_EQ(scroll->scroll().y, 0.f);
  EXPECT_LE(scroll->scroll().x, scroll->max_scroll().x);
}

}  // namespace
}  // namespace tv::gfx
