// Drag scrolling over a popup's list: where a touch becomes a drag, how the
// list follows the finger, the fling after a swipe, and that a plain tap
// still presses the button under it.
#include <gtest/gtest.h>

#include "engine/gfx/Button.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/VBoxContainer.h"
#include "engine/gfx/Viewport.h"
#include "ui/components/kit/PopupScrollDragHelper.h"
#include "ui/harness/ScreenHarness.h"

namespace tv::ui {
namespace {

using gfx::InputEvent;
using gfx::Vec2;
using test::ScreenHarness;

// A popup whose list the helper drives: 20 buttons of 100 px in a 600 px list.
class ListPopup : public gfx::Control {
 public:
  ListPopup() : Control("ListPopup") {
    set_full_rect();
    scroll = add_child(std::make_unique<gfx::ScrollContainer>("List"));
    scroll->set_position({90, 300});
    scroll->set_size({900, 600});
    auto* column = scroll->add_child(std::make_unique<gfx::VBoxContainer>("Rows"));
    column->set_separation(0);
    for (int i = 0; i < 20; ++i) {
      auto* b = column->add_child(std::make_unique<gfx::Button>("第" + std::to_string(i + 1) + "行"));
      b->set_custom_minimum_size({0, 100});
      b->pressed.connect([this, i] { pressed.push_back(i); });
    }
  }
  gfx::ScrollContainer* scroll = nullptr;
  std::vector<int> pressed;

 protected:
  void _input(const InputEvent& e) override {
    gfx::ScrollContainer* lists[] = {scroll};
    PopupScrollDragHelper::handle_input(this, e, lists);
  }
};

class PopupScrollDragTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!h.ok()) return;
    popup = h.mount(std::make_unique<ListPopup>());
    h.frames(2);
  }
  // Touch events at chosen times: the clock moves by `after` seconds first.
  void press(Vec2 at, double after = 0) { send(InputEvent::touch(at, true), after); }
  void move(Vec2 at, double after) { send(InputEvent::touch_move(at, {}), after); }
  void lift(Vec2 at, double after = 0) { send(InputEvent::touch(at, false), after); }
  void send(InputEvent e, double after) {
    h.clock().advance(after);
    e.timestamp_ms = Clock::ticks_msec();
    h.viewport().push_input(e);
  }
  float offset() const { return popup->scroll->scroll().y; }

  ScreenHarness h;
  ListPopup* popup = nullptr;
};

TEST_F(PopupScrollDragTest, EighteenPixelsIsStillATapAndBeyondTheListFollowsFromThePress) {
  TV_REQUIRE_SCREEN(h);
  press({540, 800});
  move({540, 782}, 0.02);  // exactly 18 up
  EXPECT_EQ(offset(), 0);
  move({540, 781}, 0.02);  // 19: a drag, measured from the press point
  EXPECT_EQ(offset(), 19);
  move({540, 600}, 0.02);
  EXPECT_EQ(offset(), 200);
  lift({540, 600});
  h.frames(2);
  EXPECT_TRUE(popup->pressed.empty());
}

TEST_F(PopupScrollDragTest, ATapStaysATapAndAPressOutsideTheListPassesThrough) {
  TV_REQUIRE_SCREEN(h);
  press({540, 350});
  move({550, 355}, 0.05);
  lift({550, 355}, 0.05);
  h.frames(1);
  ASSERT_EQ(popup->pressed.size(), 1u);
  EXPECT_EQ(popup->pressed[0], 0);
  // Outside every listed container the whole gesture is left alone.
  press({540, 1500});
  move({540, 1200}, 0.05);
  lift({540, 1200}, 0.05);
  EXPECT_EQ(offset(), 0);
}

TEST_F(PopupScrollDragTest, ASwipeFlingsOnByItsLastSpeed) {
  TV_REQUIRE_SCREEN(h);
  struct Row {
    const char* name;
    float last_step;  // pixels moved in the last 20 ms
    double rest;      // seconds the finger rests before lifting
    float after_fling;
  } rows[] = {
      {"600 px/s from 100 flings 168 on", 12, 0, 268},
      {"100 px/s stays where the finger left it", 2, 0, 100},
      {"a rest before lifting keeps the last speed", 12, 0.5, 268},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    popup->scroll->set_v_scroll(0);
    const float end = 800 - 100;
    press({540, 800});
    move({540, 760}, 0.1);
    move({540, end + r.last_step}, 0.1);
    move({540, end}, 0.02);
    ASSERT_EQ(offset(), 100);
    lift({540, end}, r.rest);
    h.frames(24, 0.0125);  // 0.3 s
    h.frames(2);
    EXPECT_NEAR(offset(), r.after_fling, 1.0);
    EXPECT_FALSE(PopupScrollDragHelper::is_flinging(popup));
  }
  EXPECT_TRUE(popup->pressed.empty());
}

TEST_F(PopupScrollDragTest, DraggingAwayAndBackIsStillADrag) {
  TV_REQUIRE_SCREEN(h);
  press({540, 800});
  move({540, 700}, 0.05);
  move({540, 800}, 0.3);
  lift({540, 800}, 0.3);
  h.frames(2);
  EXPECT_EQ(offset(), 0);
  EXPECT_TRUE(popup->pressed.empty());
}

TEST_F(PopupScrollDragTest, ATouchDuringAFlingStopsItAndStillTaps) {
  TV_REQUIRE_SCREEN(h);
  press({540, 800});
  move({540, 700}, 0.1);
  move({540, 640}, 0.02);  // 3000 px/s
  lift({540, 640});
  h.frames(4, 0.02);
  ASSERT_TRUE(PopupScrollDragHelper::is_flinging(popup));
  const float stopped_at = offset();
  press({540, 650});
  EXPECT_FALSE(PopupScrollDragHelper::is_flinging(popup));
  lift({540, 650}, 0.05);
  h.frames(2);
  EXPECT_EQ(offset(), stopped_at);
  ASSERT_EQ(popup->pressed.size(), 1u);
  EXPECT_EQ(popup->pressed[0], int((650 - 300 + stopped_at) / 100));
}

TEST(PopupScrollDragTarget, FlingTargetsClampToTheList) {
  EXPECT_FLOAT_EQ(PopupScrollDragHelper::fling_target(100, 600, 2000), 268);
  EXPECT_FLOAT_EQ(PopupScrollDragHelper::fling_target(100, -600, 2000), 0);
  EXPECT_FLOAT_EQ(PopupScrollDragHelper::fling_target(1900, 600, 2000), 2000);
  EXPECT_FLOAT_EQ(PopupScrollDragHelper::fling_target(100, 119, 2000), 100);
  EXPECT_FLOAT_EQ(PopupScrollDragHelper::fling_target(100, 600, -5), 0);
}

}  // namespace
}  // namespace tv::ui
