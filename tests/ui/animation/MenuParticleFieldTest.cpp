// The menu's particle field: which particles show at each power and how
// brightly, how fast and how big they get, and that it starts the same way on
// every run and does nothing without an area.
#include <gtest/gtest.h>

#include "ui/animation/MenuParticleField.h"
#include "ui/harness/ScreenHarness.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;

class MenuParticleFieldTest : public ::testing::Test {
 protected:
  // Returns a pointer to a field that the harness was handed, so it's usable only while the
  // harness keeps it. The size is set before the frame runs.
  MenuParticleField* field(gfx::Vec2 size = {1080, 1920}) {
    auto* f = h.mount(std::make_unique<MenuParticleField>());
    f->set_size(size);
    f->set_process(false);  // the test moves it
    h.frames(1);
    return f;
  }
  ScreenHarness h;
};

TEST_F(MenuParticleFieldTest, ThePowerBringsOutTheBurstAndBrightensAndGrowsTheRest) {
  TV_REQUIRE_SCREEN(h);
  MenuParticleField* f = field();
  const auto& ps = f->particles();
  // BURST_COUNT is the size of the whole list, not of the burst alone: indexes below BASE_COUNT
  // are the base particles, and the rest are the burst.
  ASSERT_EQ(ps.size(), size_t(MenuParticleField::BURST_COUNT));
  struct Row {
    // The shares grow in a straight line with power: at 0.5 the base share is 0.34 + 0.5 * 0.42 =
    // 0.55 and the radius factor 1 + 0.5 * 0.45 = 1.225. Power 7 gives the same as 1, so it's
    // clamped.
    float power, base_share, burst_share, radius_factor;
  } rows[] = {{0.f, 0.34f, 0.f, 1.f},
              {1.f, 0.76f, 1.f, 1.45f},
              {0.5f, 0.55f, 0.5f, 1.225f},
              {7.f, 0.76f, 1.f, 1.45f}};
  for (const Row& r : rows) {
    f->set_transition_power(r.power);
    for (size_t i = 0; i < ps.size(); ++i) {
      const bool burst = i >= size_t(MenuParticleField::BASE_COUNT);
      EXPECT_EQ(ps[i].burst, burst);
      float want = ps[i].alpha * (burst ? r.burst_share : r.base_share);
      // Anything at or below 0.01 counts as not drawn, so the expected value drops to exactly 0.
      if (want <= 0.01f) want = 0;
      ASSERT_NEAR(f->drawn_alpha(i), want, 1e-5f) << "power " << r.power << " particle " << i;
      ASSERT_NEAR(f->drawn_radius(i), ps[i].radius * r.radius_factor, 1e-4f);
    }
  }
}

TEST_F(MenuParticleFieldTest, FullPowerMovesThreePointTwoTimesAsFast) {
  TV_REQUIRE_SCREEN(h);
  MenuParticleField* calm = field();
  MenuParticleField* burst = field();
  burst->set_transition_power(1.f);
  // Copies, because particles() shows the live list that step changes.
  const auto before_calm = calm->particles();
  const auto before_burst = burst->particles();
  calm->step(0.1);
  burst->step(0.1);
  int compared = 0;
  for (size_t i = 0; i < before_calm.size(); ++i) {
    const float calm_dy = calm->particles()[i].pos.y - before_calm[i].pos.y;
    const float burst_dy = burst->particles()[i].pos.y - before_burst[i].pos.y;
    // Particles rise, so y shrinks; a particle that didn't go up has been put back and its
    // distance says nothing about speed.
    if (calm_dy >= 0 || burst_dy >= 0) continue;  // respawned at the bottom
    EXPECT_NEAR(burst_dy, 3.2f * calm_dy, 1e-3f);
    ++compared;
  }
  // Without this, a run in which every particle was skipped would pass.
  EXPECT_GT(compared, 100);
}

TEST_F(MenuParticleFieldTest, EveryRunStartsTheSameAndNoAreaMeansNoMotion) {
  TV_REQUIRE_SCREEN(h);
  MenuParticleField* a = field();
  MenuParticleField* b = field();
  for (size_t i = 0; i < a->particles().size(); ++i) {
    EXPECT_EQ(a->particles()[i].pos, b->particles()[i].pos);
    EXPECT_EQ(a->particles()[i].is_dust, b->particles()[i].is_dust);
    EXPECT_EQ(a->particles()[i].ink, b->particles()[i].ink);
  }
  MenuParticleField* none = field({0, 0});
  const auto before = none->particles();
  // A full second, ten times the step used above, so any movement would be plain to see.
  none->step(1.0);
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(none->particles()[i].pos, before[i].pos);
}

}  // namespace
}  // namespace tv::ui
