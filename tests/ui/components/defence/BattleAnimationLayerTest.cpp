// The raid banners and arrows in time: which sides a direction names, a banner
// cut short by the next one, the outcome replacing a running wave banner.

#include "ui/components/defence/BattleAnimationLayer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ui/harness/ScreenHarness.h"

namespace tv::ui {
namespace {

using Side = BattleAnimationLayer::Side;
using test::ScreenHarness;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

// Checks how direction names map to sides, then plays the banners against the harness clock. The
// sides come in a fixed order, north before east even for "东北", and a name without a known side
// gives south. The screen tests log the clock time of each dismissal signal, so they can tell both
// how many banners ended and which start each one belongs to.
TEST(BattleAnimationLayerTest, SidesNamedByTheDirection) {
  EXPECT_THAT(BattleAnimationLayer::sides_for("西山小路"), ElementsAre(Side::West));
  EXPECT_THAT(BattleAnimationLayer::sides_for("东北角"), ElementsAre(Side::North, Side::East));
  EXPECT_THAT(BattleAnimationLayer::sides_for("未明"), ElementsAre(Side::South));
}

class BattleAnimationLayerScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TV_REQUIRE_SCREEN(h);
    layer = h.mount(std::make_unique<BattleAnimationLayer>());
    // Stores seconds on the harness clock, which moves only as the test steps it, so the times
    // don't depend on the speed of the machine.
    layer->wave_banner_dismissed.connect(
        [this] { dismissed.push_back(double(h.clock().ticks_usec()) / 1e6); });
    h.frames(2);
  }
  void TearDown() override {
    // The layer is null when SetUp ended before mounting it.
    if (layer != nullptr) h.viewport().remove_child(layer);
  }
  ScreenHarness h;
  BattleAnimationLayer* layer = nullptr;
  std::vector<double> dismissed;
};

TEST_F(BattleAnimationLayerScreenTest, OnlyTheLastOfTwoWaveStartsIsDismissed) {
  // Without an audio manager the banners still play.
  layer->show_wave_start(1, "西山小路", 12);
  h.advance(1.0);
  EXPECT_THAT(h.visible_texts(), Contains("第1波 · 来袭"));
  EXPECT_THAT(h.visible_texts(), Contains("方向：西山小路　敌人：12人"));
  const double second = double(h.clock().ticks_usec()) / 1e6;
  layer->show_wave_start(2, "北门", 20);
  // The first banner would have ended 3.2 s after its start, which is 2.2 s into this wait. An
  // empty list after 3 s shows that its timer is gone.
  h.advance(3.0);
  EXPECT_TRUE(dismissed.empty()) << "the first banner's dismissal was cancelled";
  EXPECT_THAT(h.visible_texts(), Contains("第2波 · 来袭"));
  // Brings the time since the second start to 3.4 s, just past its end at 3.2.
  h.advance(0.4);
  ASSERT_EQ(dismissed.size(), 1u);
  EXPECT_NEAR(dismissed[0] - second, 3.2, 0.05);
  EXPECT_THAT(h.visible_texts(), Not(Contains("第2波 · 来袭")));
}

TEST_F(BattleAnimationLayerScreenTest, VictoryDuringAWaveClearsTheArrowsAndHoldsFourSeconds) {
  layer->show_approach_arrows("东北");
  h.frames(2);
  EXPECT_EQ(layer->arrow_count(), 2);
  layer->show_wave_start(1, "东北", 8);
  EXPECT_EQ(layer->arrow_count(), 0);
  // The wave start has just cleared the arrows, so they are put back to give show_victory()
  // something to clear.
  layer->show_approach_arrows("东北");
  h.advance(0.5);
  const double at = double(h.clock().ticks_usec()) / 1e6;
  layer->show_victory();
  EXPECT_EQ(layer->arrow_count(), 0);
  h.advance(1.0);
  EXPECT_THAT(h.visible_texts(), Contains("庄园守住了"));
  EXPECT_THAT(h.visible_texts(), Not(Contains("第1波 · 来袭")));
  h.advance(3.5);
  // The wave banner would have ended 2.7 s after the victory, within this wait. One entry means
  // that only the victory banner reported its end.
  ASSERT_EQ(dismissed.size(), 1u);
  EXPECT_NEAR(dismissed[0] - at, 4.4, 0.05);
}

}  // namespace
}  // namespace tv::ui
