/*
 * Turns elapsed time, pointer position and bow charge into strike quality, then quality into a
 * label or an alert rise. The functions are pure, so callers keep the clock and the alert value.
 */
#include "ui/components/hunting/HuntTiming.h"

#include <algorithm>
#include <cmath>

namespace tv::ui {

double HuntTiming::timing_phase(double seconds, double period) {
  if (period <= 0) return 0;
  double f = std::fmod(seconds, period);
  // fmod keeps the sign of its dividend; this brings negative times into the period.
  if (f < 0) f += period;
  f /= period;
  return f <= 0.5 ? 2 * f : 2 * (1 - f);
}

double HuntTiming::timing_quality(double value, double min, double max) {
  // For the window 0.38 to 0.62, the centre scores 1 and either edge 0.928.
  if (value >= min && value <= max) return 1 - std::abs(value - (min + max) / 2) * 0.6;
  const double d = value < min ? min - value : value - max;
  return std::clamp(0.7 - 1.2 * d, 0.22, 0.72);
}

double HuntTiming::bow_charge(double held_msec) { return std::clamp(held_msec / FULL_CHARGE_MSEC, 0.0, 1.0); }

double HuntTiming::bow_quality(double charge) {
  if (charge < BOW_STABLE_MIN) return 0.22 + 0.54 * charge / BOW_STABLE_MIN;
  if (charge <= BOW_STABLE_MAX) return 1 - std::abs(charge - 0.70) * 0.42;
  // Overholding costs quality: a full charge of 1 gives 0.82 - 0.42 = 0.40.
  return std::clamp(0.82 - (charge - BOW_STABLE_MAX) * 2.8, 0.3, 0.82);
}

std::string HuntTiming::quality_text(double quality) {
  if (quality >= 0.92) return "正中时机";
  if (quality >= 0.72) return "出手稳当";
  return "时机偏了";
}

double HuntTiming::alert_after_strike(double alert, double quality, bool quick) {
  // Quick is tested first, so even a perfect strike then adds 28.
  const double rise = quick ? 28 : quality >= 0.9 ? 9 : 17;
  return std::min(100.0, alert + rise);
}

}  // namespace tv::ui
