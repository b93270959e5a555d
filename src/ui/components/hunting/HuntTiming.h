#pragma once
// HuntTiming: the hunting page's measures of the player's timing, pure and
// static: the timing waves of the unarmed and spear hunts, the bow's charge,
// the quality each gives a strike (0 to 1, sent with "hunting.act"), the
// quality band shown beside a strike, and the unarmed alert rise.

#include <cstdint>
#include <string>

namespace tv::ui {

class HuntTiming {
 public:
  static constexpr double UNARMED_TARGET_MIN = 0.38, UNARMED_TARGET_MAX = 0.62;
  static constexpr double SPEAR_TARGET_MIN = 0.42, SPEAR_TARGET_MAX = 0.58;
  static constexpr double BOW_STABLE_MIN = 0.55, BOW_STABLE_MAX = 0.85;
  static constexpr double UNARMED_PERIOD = 1.05, SPEAR_PERIOD = 1.22;
  static constexpr double FULL_CHARGE_MSEC = 1650;
  static constexpr int64_t QUICK_SUCCESSION_MSEC = 620;
  static constexpr int64_t ALERT_COOL_PAUSE_MSEC = 360;
  static constexpr double ALERT_COOL_PER_SECOND = 7;

  /// The pointer of a wave of `period` seconds, `seconds` after the hunt began: 0 → 1 → 0.
  static double timing_phase(double seconds, double period);
  /// The quality of a pointer value against the bright window [min, max].
  static double timing_quality(double value, double min, double max);
  /// The charge of a bow held for `held_msec` (0 to 1).
  static double bow_charge(double held_msec);
  static double bow_quality(double charge);
  /// "正中时机", "出手稳当" or "时机偏了".
  static std::string quality_text(double quality);
  /// The alert after an unarmed strike of `quality`; quick when it followed the last within 620 ms.
  static double alert_after_strike(double alert, double quality, bool quick);
};

}  // namespace tv::ui
