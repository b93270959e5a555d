#pragma once
// RunLifecycleSystem: one playthrough of the chapter from waking on day 1 to an
// ending. Watches the state for a bad ending's danger, warns (a crisis), ends
// the run when a warned danger is not averted, declares success endings, and
// keeps what outlives a run: the ending history, the collection and the
// memory fragments. Also the rewind and restart commands, the fate ledger and
// the `run_overview` read model.
//
// Invariants:
//  - Keeps no game state: only the parsed endings data, sorted by priority
//    (highest first) once at construction. Every operation reads `run_state`
//    with the defaults of `ensure_run_state` (through `run_field`, without a
//    copy); only `apply_run_change` (and the checkpoint appliers in
//    RunCheckpoints) write it.
//  - The entry points for the hub compute every part from the same input
//    state and change nothing; the hub applies what they return.
//  - A rewarded rewind is granted only for a transaction id that the reward
//    check confirms as completed and not yet consumed; without a check it is
//    refused.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/gameplay/core/TableModule.h"
#include "ui/gameplay/run/IRunLifecycleSystem.h"

namespace tv {

class RunLifecycleSystem : public TableModule<RunLifecycleSystem, IRunLifecycleSystem> {
 public:
  static constexpr int64_t MAX_ENDING_HISTORY = 20;
  static constexpr int64_t MAX_FATE_LEDGER = 40;
  static constexpr int64_t MAX_PROCESSED_TRANSACTIONS = 64;
  static constexpr const char* ENDINGS_FILE = "res://ui/gameplay/data/endings_chapter1.json";

  /// Answers whether the ad service recorded this (trimmed) transaction as
  /// completed and not yet consumed.
  using RewardCheckFn = std::function<bool(const std::string& transaction_id)>;

  /// `endings_data` is the parsed endings file ({"endings": [...]}).
  /// The data is taken by value: a caller done with it moves it in.
  explicit RunLifecycleSystem(Value endings_data = Value::object());
  // The rules point into the endings table: a copy would read the original's.
  RunLifecycleSystem(const RunLifecycleSystem&) = delete;
  RunLifecycleSystem& operator=(const RunLifecycleSystem&) = delete;

  /// The rewarded rewind's transaction check (empty: every rewarded rewind is refused).
  void set_reward_check(RewardCheckFn check) { _reward_check = std::move(check); }

  // --- Module protocol ---------------------------------------------------------
  /// One row per command: its check, its build and its preview texts.
  static const CommandTable<RunLifecycleSystem>& command_table();
  Value initial_state() const override;
  Value ensure_state_defaults(const Value& section, const Value& state) const override;
  /// `run_overview`.
  Value build_snapshot(const Value& state) const override;
  const SectionReads& overview_reads() const override;
  /// The run's lists and collections are taken from `kept` where they still
  /// read the same (the ledger where its entries begin the run's).
  void refresh_snapshot(Value& kept, const Value& state) const override;
  void refresh_snapshot_same_run(Value& kept, const Value& state) const override;
  void refresh_snapshot_ledger_appended(Value& kept, const Value& state, size_t appended) const override;
  /// "run_change".
  void apply_section_change(Value& state, const Value& change) const override;

  // --- Entry points of the hub ---------------------------------------------------
  Value observe_command(const Value& before, const Value& state, const Value& command, const Value& result,
                        const CheckpointPayloadFn& payload) const override;
  Value evaluate_period_result(const Value& state) const override;
  Value daily_effects_with_checkpoints(const Value& state, const CheckpointPayloadFn& payload) const override;
  Value fate_metrics_snapshot(const Value& state) const override;
  bool record_fate_trace(Value& state, const Value& metrics_before, const Value& fate_context) const override;
  const std::vector<std::string_view>* fate_metric_reads() const override;
  bool apply_checkpoint_save(Value& state, const Value& effect) const override;
  bool take_checkpoint_save(Value& state, Value&& effect) const override;
  Value restore_checkpoint_state(const Value& state, const Value& effect) const override;
  Value rebirth_reset_state(const Value& state, const Value& effect,
                            const RebirthSetup& setup) const override;

  // --- Shared rules --------------------------------------------------------------
  /// The sixteen fields of a fresh run state.
  static Value initial_run_state();
  /// The record with every missing field defaulted and mistyped containers emptied (a non-object becomes
  /// the fresh record). Pass a copy to keep it as it was: the record holds every checkpoint, so a caller
  /// that rewrites it moves it in and takes it back.
  static Value ensure_run_state(Value run);
  /// One field of `state.run_state` as ensure_run_state would give it, read in
  /// place: the record holds every checkpoint, far too much to copy per read.
  static const Value& run_field(const Value& state, std::string_view key);
  /// Writes the change's keys, in order, into `state.run_state` (edited in
  /// place: `change` must not live inside `state.run_state`).
  void apply_run_change(Value& state, const Value& change) const;
  /// The run state a restart begins with (history, collection and memories carried).
  static Value state_after_restart(const Value& previous_state, const Value& reset_data);
  /// Later parts win; maps under the same key are merged one level deep.
  static void merge_effects(Value& target, const Value& source);
  static void merge_effects(Value& target, Value&& source);  // moves the parts
  /// The condition language of warning and ending conditions.
  static bool conditions_met(const Value& state, const Value& conditions);
  static bool costs_met(const Value& state, const Value& costs);

  /// The endings as evaluated (sorted).
  const Value& endings() const { return _endings; }
  /// A copy of the ending record with this id ({} when none).
  Value ending_for(const std::string& id) const;

 private:
  /// How an earlier overview's copies of the run's lists are taken over.
  struct Held {
    Value* lists = nullptr;  // null: copied
    /// Unknown: each taken where it still reads the same. Known: the record
    /// was written since only by this many ledger appends (0: not at all), so
    /// the lists are taken as they stand and the ledger takes the new entries.
    std::optional<size_t> appended;
  };
  Value _build_snapshot(const Value& state, const Held& held) const;
  void _refresh_snapshot(Value& kept, const Value& state, std::optional<size_t> appended) const;
  // The ending record with this id, read in place ({} when none).
  const Value& _ending_ref(const std::string& id) const;
  Value _choice_for(const std::string& crisis_id, const std::string& choice_id) const;
  // The answers of the endings' condition sets for one state, each set
  // evaluated once however many of the passes below ask for it.
  class Conditions;
  Value _crisis_reset_effect(const Value& state, Conditions& met) const;
  Value _crisis_effect(const Value& state, Conditions& met) const;
  Value _success_effect(const Value& state, Conditions& met) const;
  bool _has_bad_ending_pressure(Conditions& met) const;
  Value _warning_effect(const Value& state, const Value& ending) const;
  Value _ending_effect(const Value& state, const Value& ending) const;
  Value _success_ending_effect(const Value& state, const Value& ending) const;
  Value _warning_evidence(const Value& state, const Value& ending) const;
  // `checkpoint` builds the pass's checkpoint, asked only when one is kept.
  Value _lifecycle_effects(const Value& state, const std::function<Value()>& checkpoint) const;
  Value _command_checkpoint(const Value& before, const Value& state, const Value& command,
                            const CheckpointPayloadFn& payload) const;
  Value _crisis_view(const Value& state) const;
  Value _ending_view(const Value& state) const;

  kit::Verdict check_resolve(const Value& state, const Value& command) const;
  kit::Verdict check_rewind(const Value& state, const Value& command) const;
  kit::Verdict check_rewarded_rewind(const Value& state, const Value& command) const;
  Value build_resolve(const Value& state, const Value& command, Value& rolls) const;
  Value build_rewind(const Value& state, const Value& command, Value& rolls) const;
  Value build_rewarded_rewind(const Value& state, const Value& command, Value& rolls) const;
  Value build_restart(const Value& state, const Value& command, Value& rolls) const;
  Value preview_resolve(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_rewind(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_rewarded_rewind(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_restart(const Value& state, const Value& command, const kit::Verdict& verdict) const;

  // What the passes read of each ending record, worked out once from the
  // table (it never changes after construction).
  // A condition set read once into its parts: its members' keys known, its
  // nested sets taken apart the same way. The values point into `_endings`.
  struct ConditionSet {
    bool always = true;  // not a record, or an empty one
    bool any = false;    // holds when one of `nested` does; else all must
    std::vector<ConditionSet> nested;
    std::vector<std::pair<int, const Value*>> checks;  // (condition key, its value)
  };
  static void _compile(const Value& conditions, ConditionSet& out);
  struct Rule {
    ConditionSet warning;
    ConditionSet ending;
    size_t at = 0;
    std::string id;
    int64_t priority = 0;
    int64_t rank = 0;  // terminal_rank(id, priority)
    bool bad = false;
    bool success = false;
    bool immediate = false;
    bool same_day = false;
  };

  Value _endings = Value::array();
  std::vector<Rule> _rules;  // the record endings, in `_endings`' order
  Value _index = Value::object();
  RewardCheckFn _reward_check;
};

}  // namespace tv
