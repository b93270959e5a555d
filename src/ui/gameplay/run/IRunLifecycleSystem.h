#pragma once
// The run lifecycle's services the hub calls: its observer and day step (both
// given a source of the checkpoint payload), the period check and the fate
// ledger (see ui/gameplay/core/GameModule.h). "run_change" goes through
// SectionChangeApplier. The three state swaps behind "checkpoint_save",
// "checkpoint_restore" and "rebirth_reset" are offered here too, so the hub's
// effect rows stay one call each.

#include <functional>
#include <string_view>
#include <vector>

#include "ui/gameplay/core/GameModule.h"

namespace tv {

/// What the hub hands the rebirth reset: the pieces only the hub can build.
struct RebirthSetup {
  /// A fresh new-game state from the hub's builder (before its set-up steps).
  Value fresh_state = Value::object();
  /// The tech system's state rebuilt from the kept unlocks; empty: the fresh
  /// state's `tech_tree` stays.
  std::function<Value(const Value& unlocks)> tech_tree_from_unlocks;
  /// The calendar's initial state; null: the fresh state's `calendar` stays.
  Value calendar_initial = nullptr;
  /// The set-up steps a new game runs after its builder (household health,
  /// long-form sections, quest, mainline and evidence defaults, the
  /// interruption stack, storage overload, the live water pool), run last on
  /// the rebuilt state. Empty: the hub runs them itself right after the swap.
  std::function<void(Value& state)> finish_new_game_setup;
};

class IRunLifecycleSystem : public GameModule, public SectionChangeApplier {
 public:
  /// A copy of the state fit for a checkpoint, built only when asked for.
  using CheckpointPayloadFn = std::function<Value()>;

  virtual Value observe_command(const Value& before, const Value& state, const Value& command,
                                const Value& result, const CheckpointPayloadFn& payload) const = 0;
  /// Effects after a successful monthly period advance ({} for none).
  virtual Value evaluate_period_result(const Value& state) const = 0;
  /// The day's checkpoint, crises and endings (effects).
  virtual Value daily_effects_with_checkpoints(const Value& state,
                                               const CheckpointPayloadFn& payload) const = 0;
  /// The nine fate metrics as they stand.
  virtual Value fate_metrics_snapshot(const Value& state) const = 0;
  /// Records how the metrics moved under a fate context; true when one moved
  /// (the ledger took an entry), so the caller need not count them again.
  virtual bool record_fate_trace(Value& state, const Value& metrics_before,
                                 const Value& fate_context) const = 0;
  /// The state's members the metrics are read from (a set that writes none of
  /// them moves none), or null when not known: every set is then traced.
  virtual const std::vector<std::string_view>* fate_metric_reads() const { return nullptr; }

  // Additions: the appliers of the three checkpoint effect keys. The defaults
  // ignore the effect, as a hub without the real lifecycle would.
  /// "checkpoint_save": stores and prunes in place; false when the effect was ignored.
  virtual bool apply_checkpoint_save(Value& /*state*/, const Value& /*effect*/) const { return false; }
  /// The same for an effect handed over, whose kept game may be moved in.
  virtual bool take_checkpoint_save(Value& state, Value&& effect) const {
    return apply_checkpoint_save(state, effect);
  }
  /// "checkpoint_restore": the state to swap in, or null when the effect is
  /// ignored. The hub then runs its load-time defaults pass, the roster's
  /// runtime refresh and the storage-overload refresh on it.
  virtual Value restore_checkpoint_state(const Value& /*state*/, const Value& /*effect*/) const {
    return nullptr;
  }
  /// "rebirth_reset": the state of the next run (set-up finished through
  /// `setup.finish_new_game_setup`), or null when the effect is ignored.
  virtual Value rebirth_reset_state(const Value& /*state*/, const Value& /*effect*/,
                                    const RebirthSetup& /*setup*/) const {
    return nullptr;
  }
  /// `kept` (an earlier `build_snapshot`, of any state) becomes this state's:
  /// the same record `build_snapshot` gives, made from what of `kept` still holds.
  virtual void refresh_snapshot(Value& kept, const Value& state) const { kept = build_snapshot(state); }
  /// The same where the caller knows the run's record was not written since
  /// `kept` was made or last refreshed from it: its copies of the record's
  /// lists are taken as they stand, not compared again.
  virtual void refresh_snapshot_same_run(Value& kept, const Value& state) const {
    refresh_snapshot(kept, state);
  }
  /// The same where the caller knows the record was written since only by
  /// `appended` fate-ledger entries (`record_fate_trace`): the other lists are
  /// taken as they stand, the ledger takes the new entries and drops the ones
  /// the cap pushed out.
  virtual void refresh_snapshot_ledger_appended(Value& kept, const Value& state, size_t /*appended*/) const {
    refresh_snapshot(kept, state);
  }
};

}  // namespace tv
