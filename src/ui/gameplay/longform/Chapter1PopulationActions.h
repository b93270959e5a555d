#pragma once
// The three commands that change the estate's people directly: train a
// craftsman from a worker, appoint a steward, recruit a worker for silver.
//
// Invariants: stateless; never writes the state, takes no rolls and never moves
// the clock. Preview and settle share one precondition per action, so a
// previewed action that is available always settles.

#include <string>

#include "engine/core/Value.h"

namespace tv {

class Chapter1LongformSystem;

class Chapter1PopulationActions {
 public:
  static constexpr int64_t CRAFTSMAN_COST = 80;
  static constexpr int64_t STEWARD_COST = 120;
  static constexpr int64_t WORKER_COST = 200;
  static constexpr int64_t WORKER_LABOR_GAIN = 4;

  /// True for "chapter1.train_craftsman", "chapter1.appoint_steward" and "chapter1.recruit_worker".
  static bool handles(const std::string& type);
  /// 8 + 6 x worker shed level + 4 x house level (a missing house counts as level 1).
  static int64_t population_capacity(const Value& state);

  /// {available, title, body} with the action's fixed texts.
  static Value preview(const Value& state, const std::string& type);
  /// {effects, result}; a failed precondition is a blocked answer with no effects.
  static Value settle(const Chapter1LongformSystem& economy, const Value& state, const std::string& type);
};

}  // namespace tv
