// The journey layer: the curved paths of travel and return, the dust and camp
// beats a duration gives, a phase that finishes once after its closing, and a
// skip that finishes at once and never again.

#include "ui/components/explore/WastelandJourneyLayer.h"

#include <gtest/gtest.h>

#include <memory>

#include "ui/harness/ScreenHarness.h"

namespace tv::ui {
namespace {

using gfx::Vec2;
using test::ScreenHarness;

// Both ends lie at y 500 and y grows downwards, so midpoints of 470 and 480 mean a rise of 30 px
// going out and 20 px coming back. At 0 and 1 the lift is gone and the path gives its ends
// exactly.
TEST(WastelandJourneyPathTest, PathsBowUpAndDurationsCountTheirBeats) {
  const Vec2 a{100, 500}, b{300, 500};
  EXPECT_EQ(WastelandJourneyLayer::path_point(a, b, WastelandJourneyLayer::TRAVEL_LIFT, 0.5f),
            (Vec2{200, 470}));
  EXPECT_EQ(WastelandJourneyLayer::path_point(a, b, WastelandJourneyLayer::RETURN_LIFT, 0.5f),
            (Vec2{200, 480}));
  EXPECT_EQ(WastelandJourneyLayer::path_point(a, b, 60, 0.f), a);
  EXPECT_EQ(WastelandJourneyLayer::path_point(a, b, 60, 1.f), b);
  struct Case {
    double seconds;
    int dust, beats;
  };
  // Camp beats count whole half seconds, with at least one: 2.2 s gives 4, and 0.1 s is raised
  // from 0 to 1. Dust stays at 6 from 1.5 s to 2.2 s.
  for (const Case& c : {Case{0.75, 3, 1}, Case{1.5, 6, 3}, Case{2.2, 6, 4}, Case{0.1, 1, 1}}) {
    EXPECT_EQ(WastelandJourneyLayer::dust_count(c.seconds), c.dust) << c.seconds;
    EXPECT_EQ(WastelandJourneyLayer::camp_beats(c.seconds), c.beats) << c.seconds;
  }
}

class WastelandJourneyLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TV_REQUIRE_SCREEN(h);
    h.install_services();
    map = h.mount(std::make_unique<gfx::Control>("Map"));
    map->set_full_rect();
    layer = h.mount(std::make_unique<WastelandJourneyLayer>());
    layer->finished.connect([this] { ++finished; });
  }
  void TearDown() override {
    // TearDown also runs when SetUp stops before mounting, so either pointer can still be null.
    if (layer != nullptr) h.viewport().remove_child(layer);
    if (map != nullptr) h.viewport().remove_child(map);
  }
  ScreenHarness h;
  gfx::Control* map = nullptr;
  WastelandJourneyLayer* layer = nullptr;
  int finished = 0;
};

TEST_F(WastelandJourneyLayerTest, ATravelMovesTheMarkerLeavesDustAndFinishesOnce) {
  layer->play_travel({100, 500}, {300, 500}, map, 0.75, "沿河床前行", "风沙压着脚印");
  EXPECT_TRUE(layer->is_active());
  ASSERT_NE(layer->marker_piece(), nullptr);
  // 0.375 s is half of 0.75 s, so the marker's centre must be at the curve's midpoint.
  h.frames(1, 0.375);
  const gfx::Rect2 r = layer->marker_piece()->rect();
  EXPECT_NEAR(r.pos.x + r.size.x / 2, 200, 2);
  EXPECT_NEAR(r.pos.y + r.size.y / 2, 470, 2);
  EXPECT_EQ(layer->dust_spawned(), 2) << "clouds at a quarter and at half the way";
  // This brings the clock to 0.775 s, just past the end of the travel.
  h.frames(4, 0.1);
  EXPECT_EQ(layer->dust_spawned(), 3);
  EXPECT_FALSE(layer->is_active());
  EXPECT_EQ(finished, 0) << "the banner closes first";
  h.frames(6, 0.1);
  EXPECT_EQ(finished, 1);
  h.frames(10, 0.1);
  EXPECT_EQ(finished, 1);
}

TEST_F(WastelandJourneyLayerTest, ACampBeatsAndASkipFinishesAtOnceAndOnlyOnce) {
  layer->play_camp({200, 400}, map, 1.5, "背风扎营", "火光压住夜寒");
  // One long frame must make up every beat it passes, not only the latest.
  h.frames(1, 1.2);
  EXPECT_EQ(layer->smoke_spawned(), 3) << "beats at 0, 0.5 and 1.0 s";
  layer->skip();
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(layer->is_active());
  // Two more seconds outlast the 1.5 s camp, so a timer that survived the skip would count again.
  h.frames(10, 0.2);
  EXPECT_EQ(finished, 1) << "the stopped phase emits nothing later";
  layer->skip();
  EXPECT_EQ(finished, 1) << "a skip while idle does nothing";
}

}  // namespace
}  // namespace tv::ui
