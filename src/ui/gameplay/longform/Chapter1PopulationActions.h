#pragma once
// The three commands that change the estate's people directly: train a
// craftsman from a worker, appoint a steward, recruit a worker for silver.
//
// Invariants: stateless; never writes the state, takes no rolls and never moves
// the clock. The long-form module's rows take their check, preview texts and
// build from here, so a previewed action that is available always settles.

#include <string>

#include "engine/core/Value.h"
#include "ui/gameplay/core/ModuleKit.h"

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

  /// The action's precondition: nothing, or its refusal.
  static kit::Verdict check(const Value& state, const std::string& type);
  /// {title, body}: the action's fixed texts.
  static Value preview(const std::string& type);
  /// {effects, result} of an action whose check passed.
  static Value build(const Chapter1LongformSystem& economy, const Value& state, const std::string& type);
};

}  // namespace tv
