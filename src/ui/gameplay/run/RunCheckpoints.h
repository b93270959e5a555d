#pragma once
// RunCheckpoints: the fate nodes of a run. When they are taken (the
// `checkpoint_save` effects the lifecycle asks for), how they are stored and
// pruned, and the two whole-state swaps: back to a checkpoint, and the rebirth
// into a new run that keeps its memories.
//
// Invariants:
//  - At most MAX_CHECKPOINTS are kept; pruning never drops the checkpoint that
//    `last_checkpoint_id` names (the one just stored) nor "first_month_settled".
//  - A stored checkpoint never holds checkpoints of its own.
//  - The swaps return a new state and leave the given one untouched.
//    Milestones are held outside the state, so no swap touches them.

#include <cstdint>
#include <string>

#include "ui/gameplay/run/IRunLifecycleSystem.h"

namespace tv {

class RunCheckpoints {
 public:
  static constexpr int64_t MAX_CHECKPOINTS = 5;
  static constexpr int64_t MAX_REBIRTH_HISTORY = 10;
  static constexpr const char* FIRST_MONTH_ID = "first_month_settled";

  // --- Moments -------------------------------------------------------------------
  /// The `checkpoint_save` effect for the recap of the day the state opens
  /// (days 7, 14, 21, 30, once each); null when none is due.
  static Value recap_checkpoint(const Value& state, const IRunLifecycleSystem::CheckpointPayloadFn& payload);
  /// The `checkpoint_save` effect a successful command earns; null when none.
  /// `before` is the before-state subset of the command.
  static Value command_checkpoint(const Value& before, const Value& state, const Value& command,
                                  const IRunLifecycleSystem::CheckpointPayloadFn& payload);

  // --- Appliers --------------------------------------------------------------------
  /// Stores, prunes, and names it the last checkpoint; false when ignored.
  static bool apply_checkpoint_save(Value& state, const Value& effect);
  /// The same for an effect handed over: the game it keeps is moved in.
  static bool take_checkpoint_save(Value& state, Value&& effect);
  /// Keeps the newest MAX_CHECKPOINTS by day, never dropping `protected_id` or
  /// "first_month_settled".
  /// Pass a copy to keep the record as it was: a caller that rewrites it moves it in and takes it back.
  static Value prune_checkpoints(Value checkpoints, const std::string& protected_id);
  /// The state restored from the effect's checkpoint; null when the effect is ignored.
  static Value restore_state(const Value& state, const Value& effect);
  /// The first state of the next run; null when the effect is not a map.
  static Value rebirth_state(const Value& state, const Value& effect, const RebirthSetup& setup);
  /// The unlocks a rebirth keeps.
  static Value preserved_unlocks(const Value& state, const Value& effect);
  static Value default_rewarded_ad_state();
};

}  // namespace tv
