// The hub scene's press reader: where a tap ends and a drag begins, how far a
// swipe must travel, which way it moves, and the world layer's edge bands.

#include <gtest/gtest.h>

#include "engine/gfx/InputEvent.h"
#include "ui/components/world_hub/GestureArbiter.h"

namespace tv::ui {
namespace {

// Runs presses through GestureArbiter without any screen: begin_pointer takes the start, its
// hotspot, the zone and the screen width, move_pointer takes the points between, and
// finish_pointer gives the verdict. Each table row is one whole press with the Result it must
// give. A second test covers a release with no press before it and a press that was cancelled.
struct Press {
  const char* name;
  const char* zone;
  gfx::Vec2 down;
  const char* down_hotspot;
  std::vector<gfx::Vec2> moves;
  gfx::Vec2 up;
  const char* up_hotspot;
  // In order: the hotspot tapped, the layer step (-1 previous, 1 next, 0 none), and whether the
  // press became a drag.
  GestureArbiter::Result expected;
};

TEST(GestureArbiterTest, ThresholdsDecideTapSwipeOrNeither) {
  // Rows sit in pairs on both sides of a limit. A swipe needs 86 px, since 85 gives no step, and
  // must go further sideways than up or down, so 100 by 100 fails. In the world zone it must also
  // start in an edge band: x up to 56 on the left, or 1024 on the right, which is 1080 - 56.
  const Press rows[] = {
      {"still tap on a hotspot",
       "home",
       {300, 800},
       "rice_jar",
       {},
       {300, 800},
       "rice_jar",
       {"rice_jar", 0, false}},
      {"the kit's drag threshold is still a tap",
       "home",
       {300, 800},
       "rice_jar",
       {},
       {300 + gfx::kDragThreshold, 800},
       "rice_jar",
       {"rice_jar", 0, false}},
      {"a pixel past it is a drag",
       "home",
       {300, 800},
       "rice_jar",
       {},
       {301 + gfx::kDragThreshold, 800},
       "rice_jar",
       {"", 0, true}},
      {"away and back stays a drag",
       "home",
       {300, 800},
       "rice_jar",
       {{330, 800}},
       {300, 800},
       "rice_jar",
       {"", 0, true}},
      {"released over another hotspot",
       "home",
       {300, 800},
       "rice_jar",
       {},
       {310, 800},
       "stove",
       {"", 0, false}},
      {"tap on open ground", "home", {300, 800}, "", {}, {300, 800}, "", {"", 0, false}},
      {"86 px right: previous layer", "home", {300, 800}, "", {}, {386, 810}, "", {"", -1, true}},
      {"85 px is too short", "home", {300, 800}, "", {}, {385, 800}, "", {"", 0, true}},
      {"an exact diagonal is no swipe", "home", {300, 800}, "", {}, {400, 900}, "", {"", 0, true}},
      {"120 px left on the manor: next layer", "manor", {600, 800}, "", {}, {480, 800}, "", {"", 1, true}},
      {"a swipe that began on a hotspot", "home", {300, 800}, "rice_jar", {}, {600, 800}, "", {"", 0, true}},
      {"world, left edge band", "world", {56, 800}, "", {}, {200, 800}, "", {"", -1, true}},
      {"world, right edge band", "world", {1024, 800}, "", {}, {900, 800}, "", {"", 1, true}},
      {"world, just inside the band", "world", {57, 800}, "", {}, {200, 800}, "", {"", 0, true}},
      {"an unknown zone never swipes", "village", {300, 800}, "", {}, {500, 800}, "", {"", 0, true}},
  };
  for (const Press& row : rows) {
    GestureArbiter arbiter;
    arbiter.begin_pointer(row.down, row.down_hotspot, row.zone, 1080);
    // These points matter even when the release is back at the start: a trip from 300 to 330 and
    // back has no net distance, yet it stays a drag and must not tap the jar.
    for (gfx::Vec2 m : row.moves) arbiter.move_pointer(m);
    const GestureArbiter::Result got = arbiter.finish_pointer(row.up, row.up_hotspot);
    EXPECT_EQ(got, row.expected) << row.name << ": " << got.to_value().dump();
    // Finishing must also end the press, whatever the verdict was.
    EXPECT_FALSE(arbiter.is_pressed()) << row.name;
  }
}

TEST(GestureArbiterTest, AReleaseWithoutAPressAndACancelledPressGiveTheEmptyAnswer) {
  GestureArbiter arbiter;
  EXPECT_EQ(arbiter.finish_pointer({500, 500}, "stove"), GestureArbiter::Result{});
  arbiter.begin_pointer({300, 800}, "stove", "home", 1080);
  arbiter.move_pointer({400, 800});
  EXPECT_TRUE(arbiter.is_dragging());
  arbiter.cancel_pointer();
  EXPECT_FALSE(arbiter.is_dragging());
  // This release matches the start point and hotspot exactly, so it would be a tap if
  // cancel_pointer had left the press alive.
  EXPECT_EQ(arbiter.finish_pointer({300, 800}, "stove"), GestureArbiter::Result{});
}

}  // namespace
}  // namespace tv::ui
