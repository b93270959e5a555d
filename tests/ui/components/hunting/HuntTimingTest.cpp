// The hunting page's timing rules: the waves and windows, the bow's charge
// curve with its bands, and the unarmed alert that quick strikes drive up.

#include "ui/components/hunting/HuntTiming.h"

#include <gtest/gtest.h>

namespace tv::ui {
namespace {

using T = HuntTiming;

TEST(HuntTimingTest, BowChargeCurveAndBands) {
  struct Case {
    double held_ms, quality;
    const char* band;
  };
  const Case cases[] = {
      {0, 0.22, "时机偏了"},        // released at once
      {850, 0.7258, "出手稳当"},    // the steady band starts just under the stable charge
      {907.5, 0.937, "正中时机"},   // the window's edges
      {1155, 1.0, "正中时机"},      // its middle
      {1402.5, 0.937, "正中时机"},  // its far edge
      {1460, 0.7224, "出手稳当"},   // overcharged, still steady
      {1650, 0.40, "时机偏了"},     // full charge
      {5000, 0.40, "时机偏了"},     // held on: the charge stays full
  };
  for (const Case& c : cases) {
    const double q = T::bow_quality(T::bow_charge(c.held_ms));
    EXPECT_NEAR(q, c.quality, 0.002) << c.held_ms << " ms";
    EXPECT_EQ(T::quality_text(q), c.band) << c.held_ms << " ms";
  }
}

TEST(HuntTimingTest, TimingWavesAndTheirWindows) {
  struct Case {
    double seconds, period, pointer;
  };
  const Case waves[] = {{0, 1.05, 0},    {0.2625, 1.05, 0.5}, {0.525, 1.05, 1},  {0.7875, 1.05, 0.5},
                        {1.05, 1.05, 0}, {0.305, 1.22, 0.5},  {0.61, 1.22, 1.0}, {-0.2625, 1.05, 0.5}};
  for (const Case& c : waves)
    EXPECT_NEAR(T::timing_phase(c.seconds, c.period), c.pointer, 1e-9) << c.seconds << " s of " << c.period;

  struct Quality {
    double value, min, max, quality;
  };
  const Quality qualities[] = {
      {0.5, 0.38, 0.62, 1.0},   {0.38, 0.38, 0.62, 0.928}, {0.62, 0.38, 0.62, 0.928},
      {0.5, 0.42, 0.58, 1.0},   {0.42, 0.42, 0.58, 0.952}, {0.37, 0.38, 0.62, 0.688},
      {0.0, 0.38, 0.62, 0.244}, {1.0, 0.38, 0.62, 0.244},  {0.0, 0.42, 0.58, 0.22},
  };
  for (const Quality& q : qualities) {
    const double got = T::timing_quality(q.value, q.min, q.max);
    EXPECT_NEAR(got, q.quality, 1e-9) << q.value;
    // Inside the window a tap is always on time, outside never better than off.
    EXPECT_EQ(T::quality_text(got), q.value >= q.min && q.value <= q.max ? "正中时机" : "时机偏了")
        << q.value;
  }
}

TEST(HuntTimingTest, QuickUnarmedStrikesDriveTheAlertToItsCap) {
  // In the window first (9), then quick strikes of 28 each; off the window first (17).
  const double in_window = T::timing_quality(0.5, T::UNARMED_TARGET_MIN, T::UNARMED_TARGET_MAX);
  double alert = T::alert_after_strike(0, in_window, false);
  std::vector<double> seen{alert};
  for (int i = 0; i < 4; ++i) seen.push_back(alert = T::alert_after_strike(alert, in_window, true));
  EXPECT_EQ(seen, (std::vector<double>{9, 37, 65, 93, 100}));

  alert = T::alert_after_strike(0, 0.3, false);
  seen = {alert};
  for (int i = 0; i < 3; ++i) seen.push_back(alert = T::alert_after_strike(alert, 0.3, true));
  EXPECT_EQ(seen, (std::vector<double>{17, 45, 73, 100}));
}

}  // namespace
}  // namespace tv::ui
