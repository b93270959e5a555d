// Taps, long presses, swipes and drags over an area and its children,
// through the real frame loop.

#include "engine/gfx/GestureArea.h"

#include <gtest/gtest.h>

#include "OffscreenApp.h"
#include "engine/gfx/Button.h"

namespace tv::gfx {
namespace {

// A scene band with one marker button on it, as a layer switcher or a scene
// canvas has.
struct GestureScreen : testing::Test {
  // A skip returns from SetUp and gtest then leaves out the test body, so area and marker are not
  // used while still null.
  void SetUp() override {
    if (!a.ok()) GTEST_SKIP() << "no offscreen app";
    area = a.ui().add_child(std::make_unique<GestureArea>("Scene"));
    // The area starts at y 400 and reports positions in its own space, so a tap at (200, 600) on
    // screen is logged as "tap 200,200".
    area->set_rect({{0, 400}, {1080, 800}});
    marker = area->make_child<Button>("农田", "Marker");
    marker->set_rect({{400, 300}, {280, 200}});  // (400..680, 700..900) on screen
    // Every signal writes to the same log, so the tests check the order across area and marker as
    // well as the number of events.
    area->tapped.connect([this](Vec2 p) { log.push_back("tap " + pos(p)); });
    area->long_pressed.connect([this](Vec2) { log.push_back("long"); });
    area->swiped.connect([this](Vec2 d) { log.push_back("swipe " + pos(d)); });
    area->drag_started.connect([this](Vec2) { log.push_back("drag"); });
    area->drag_ended.connect([this](Vec2) { log.push_back("end"); });
    marker->pressed.connect([this] { log.push_back("marker"); });
    a.step();
  }
  // Rounding hides the small float error from the trip through window pixels. Halves go away from
  // zero, so 86.5 reads as 87.
  static std::string pos(Vec2 p) {
    return std::to_string(std::lround(p.x)) + "," + std::to_string(std::lround(p.y));
  }
  test::OffscreenApp a;
  GestureArea* area = nullptr;
  Button* marker = nullptr;
  std::vector<std::string> log;
};

TEST_F(GestureScreen, EachPressIsOneGestureWhetherItStartsOnTheSceneOrOnAMarker) {
  struct Case {
    const char* name;
    Vec2 from, to;
    std::vector<std::string> want;
  };
  const Vec2 scene{200, 600}, on_marker{540, 800};
  const Case cases[] = {
      {"tap on the scene", scene, scene, {"tap 200,200"}},
      {"tap on the marker: both see it, once each", on_marker, on_marker, {"tap 540,400", "marker"}},
      // Touch positions pass through the window's float pixels: stay half a
      // unit clear of the thresholds.
      {"86 px sideways is a swipe", scene, scene + Vec2{86.5f, 10}, {"drag", "swipe 87,10", "end"}},
      {"85 px is only a drag", scene, scene + Vec2{85.5f, 0}, {"drag", "end"}},
      {"too steep for either axis", scene, scene + Vec2{100, 80}, {"drag", "end"}},
      {"upwards swipe", scene, scene + Vec2{0, -120}, {"drag", "swipe 0,-120", "end"}},
      {"a swipe across the marker presses nothing",
       on_marker,
       on_marker + Vec2{-120, 0},
       {"drag", "swipe -120,0", "end"}},
  };
  // One screen serves all the cases, so the log is cleared each time, and the is_pressed check
  // shows that no press is carried into the next case.
  for (const auto& c : cases) {
    log.clear();
    // The drag sends four moves even when both ends are the same point, so the tap cases also show
    // that moves without travel do not start a drag.
    a.drag(c.from, c.to, 4);
    EXPECT_EQ(log, c.want) << c.name;
    EXPECT_FALSE(area->is_pressed()) << c.name;
  }
}

TEST_F(GestureScreen, HoldingStillIsALongPressAndItsReleaseIsNoTap) {
  const Vec2 scene{200, 600};
  a.press(scene);
  // This is 27 frames of 1/60 s and the next wait adds 6, so the long press has to fire between
  // about 0.45 and 0.55 s.
  a.wait(0.45);
  EXPECT_TRUE(log.empty());
  a.wait(0.1);
  EXPECT_EQ(log, std::vector<std::string>{"long"});
  a.release(scene);
  a.step();
  EXPECT_EQ(log, std::vector<std::string>{"long"});

  // Moving away first makes it a drag, never a long press.
  log.clear();
  a.press(scene);
  a.step();
  // 40 units is enough to start a drag but too short for a swipe, and the full second that follows
  // is well past the long press time.
  a.move(scene + Vec2{40, 0});
  a.wait(1.0);
  a.release(scene + Vec2{40, 0});
  a.step();
  EXPECT_EQ(log, (std::vector<std::string>{"drag", "end"}));
}

TEST_F(GestureScreen, ASecondFingerOrAMousePressDuringATouchIsIgnored) {
  const Vec2 scene{200, 600};
  a.press(scene, false, 0);
  a.step();
  a.press(scene + Vec2{300, 0}, false, 1);
  a.step();
  a.press(scene + Vec2{0, 100}, true);
  a.step();
  // Letting go of the ignored pointers must neither end the first finger's gesture nor count as a
  // tap. Only a few frames have passed, too few for a long press.
  a.release(scene + Vec2{0, 100}, true);
  a.release(scene + Vec2{300, 0}, false, 1);
  a.step();
  EXPECT_TRUE(log.empty()) << "only the first finger counts";
  // The first finger is still being followed, so its 100 units to the left make a normal swipe.
  a.move(scene + Vec2{-100, 0}, false, 0);
  a.step();
  a.release(scene + Vec2{-100, 0}, false, 0);
  a.step();
  EXPECT_EQ(log, (std::vector<std::string>{"drag", "swipe -100,0", "end"}));
}

}  // namespace
}  // namespace tv::gfx
