#pragma once
// XinhuoMilestones: what the xinhuo module sees after every successful
// command — civilisation milestones, the day's practice and the opening of
// library batches — merged into one "xinhuo_change".
//
// Invariants:
//  - Reads the state after the command and before its own effects, so the
//    command that wakes the system earns no practice, command milestone or
//    batch: those begin with the next successful command.
//  - Each milestone is earned once, worth 1 point and one toast; the change
//    carries their records in `earned_milestones_data` for the result.
//  - Practice counts only distinct categories of one day; a point comes on
//    every DAILY_PRACTICE_INTERVAL-th day that reaches the threshold.

#include <cstdint>
#include <string>

#include "engine/core/Value.h"

namespace tv {

class XinhuoMilestones {
 public:
  static constexpr int64_t DAILY_PRACTICE_THRESHOLD = 3;
  static constexpr int64_t DAILY_PRACTICE_POINTS = 1;
  static constexpr int64_t DAILY_PRACTICE_INTERVAL = 2;
  static constexpr int64_t MILESTONE_POINTS = 1;

  /// The practice category of a command type ("" for none); a farm inspection is none.
  static std::string practice_category(const Value& command);
  /// Follow-up effects of a command: {} or {"xinhuo_change": …}. `before` is
  /// the hub's pre-command copy of the module sections, `after` the live state.
  static Value observe(const Value& before, const Value& after, const Value& command, const Value& result);
};

}  // namespace tv
