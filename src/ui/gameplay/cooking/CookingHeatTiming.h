#pragma once
// CookingHeatTiming: the stove's timing rules that the cooking page plays out,
// kept headless so they can be checked without a screen. The page measures how
// long the player holds the fire and sends one performance (0..1) per step;
// these functions turn a hold into a heat value, a heat value into that
// performance, and say which commands a quick cook or leaving the page sends.
// Stateless.

#include <string>

#include "engine/core/Value.h"

namespace tv {

class CookingHeatTiming {
 public:
  static constexpr double AUTO_PREP_SECONDS = 0.8;
  static constexpr double HEAT_TARGET_MIN = 0.55;
  static constexpr double HEAT_TARGET_MAX = 0.85;
  static constexpr double QUICK_COOK_SECONDS = 1.5;
  static constexpr double HEAT_RISE_SECONDS = 1.55;
  static constexpr double OVERHEAT_CYCLE_SECONDS = 0.5;
  static constexpr double OVERHEAT_DROP = 0.14;
  static constexpr double PREP_PERFORMANCE = 1.0;
  static constexpr double QUICK_PERFORMANCE = 0.75;
  static constexpr double LEAVING_PERFORMANCE = 0.55;

  /// The heat after holding the fire `hold_seconds`: climbs 0..1 over 1.55 s,
  /// then falls from 1.0 to 0.86 over each 0.5 s and jumps back.
  static double heat_value(double hold_seconds);
  /// The heat step's performance for a heat value: 0.92..1.0 inside the window
  /// [0.55, 0.85] (1.0 at its centre), else 0.72 - 1.35 x distance, kept 0.25..0.76.
  static double window_score(double heat);
  /// Pitch of the flame sound for a window score: 0.9 + 0.18 x score.
  static double flame_pitch(double score);

  /// `cooking.begin` for the recipe and batch, from the free stock.
  static Value begin_command(const std::string& recipe_id, int64_t batch);
  /// One `cooking.advance_step` for the session.
  static Value step_command(const std::string& session_id, const std::string& step, double performance);
  /// What a quick cook sends after its wait: "prep" 0.75, "heat" 0.75, then `cooking.complete`.
  static Value quick_cook_commands(const std::string& session_id);
  /// What leaving the page sends for the active session: at step 1 the heat at
  /// 0.55 first, then `cooking.cancel`; an empty list without a session.
  static Value leave_commands(const Value& active_session);
};

}  // namespace tv
