#pragma once
// What a command changed. Dispatch takes a before-state subset just before the
// module settles the command and, once every effect, day settlement, observer
// and follow-up has run, compares it with the live state: that comparison is the
// result's `changes` record, and the unlocks newly opened become its `unlocks`.
//
// Also here: applying the quest and mainline follow-ups, the state
// reconciliation after loading, and keeping the mainline interruption stack in
// step with the long-form household's pending event. The modules involved are
// reached through std::function slots that may be empty.
//
// Numeric delta record: {before, after, delta}; a missing side counts 0 (0.0 for
// household scalars, food days and water days); `delta` is after - before,
// an integer when both sides are integers.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Value.h"

namespace tv {

class ResultChanges {
 public:
  /// Applies an effects dictionary (the hub's apply_effects without a fate context).
  using ApplyEffectsFn = std::function<bool(const Value& effects)>;
  /// The same for effects handed over (apply_effects(Value&&)): their records move into the state.
  using TakeEffectsFn = std::function<bool(Value&& effects)>;
  /// A module's follow-up for the current state (quest / mainline reconciliation).
  using FollowupFn = std::function<Value(const Value& state)>;
  /// Interruption stack operations: sync with the pending event; complete one event.
  using StackSyncFn = std::function<Value(const Value& state)>;
  using StackCompleteFn = std::function<Value(const Value& state, const std::string& event_id)>;

  static const std::vector<std::string>& before_state_module_keys();
  static const std::vector<std::string>& before_state_scalar_keys();

  /// The sections and scalars a command's changes are measured against and
  /// the observers read as the state before it. Of the economy only the food
  /// and water days are kept, of the quest section the completed ids, of the
  /// market the purse and of the manor the building levels: nothing reads
  /// more of them there. `flow_in_form`: the stored mainline flow is what
  /// working it out gives back, so the flags it is worked out from are not read.
  static Value build_before_state_subset(const Value& state, bool flow_in_form = false);
  /// The `changes` record between a before subset and the live state.
  static Value build_result_changes(const Value& before, const Value& after);
  /// Sets the result's `changes` and, unless it has them already, its `unlocks`.
  static void attach_changes(Value& result, const Value& changes);
  /// The same for changes made for this result alone: moved in, not copied.
  static void attach_changes(Value& result, Value&& changes);

  // Per-domain builders.
  static Value numeric_delta(const Value* before, const Value* after, bool real_default = false);
  static Value resource_deltas(const Value& before, const Value& after);
  /// Keyed counts (inventory, npc, population, buildings): earlier keys, then new ones.
  static Value inventory_deltas(const Value& before_map, const Value& after_map);
  static Value plots_by_id(const Value& plots);
  static Value farm_deltas(const Value& before_farm, const Value& after_farm);
  static Value storage_deltas(const Value& before_storage, const Value& after_storage);
  /// {elapsed_shichen, days_advanced, before, after}, or empty when time stood still.
  static Value clock_delta(const Value& before_clock, const Value& after_clock);
  static Value squad_deltas(const Value& before_squad, const Value& after_squad);
  static Value tech_deltas(const Value& before_tech, const Value& after_tech);
  static Value venture_deltas(const Value& before_ventures, const Value& after_ventures);
  static Value threat_deltas(const Value& before_threat, const Value& after_threat);
  static Value new_unlocks(const Value& before_unlocks, const Value& after_unlocks);
  /// Appends `text` unless the list holds it already.
  static void append_unique_string(Value& list, const std::string& text);

  // Follow-ups.
  /// Applies a quest follow-up as effects, then (with a result) appends its
  /// quest_progress and carries its gate notice into the result.
  static void apply_quest_followup(const Value& followup, Value* result, const ApplyEffectsFn& apply);
  /// Applies a mainline follow-up {effects, result}; copies the mainline keys
  /// of its result into the command's result.
  static void apply_mainline_followup(const Value& followup, Value* result, const ApplyEffectsFn& apply);
  /// The two above for a follow-up that is going away: its effects are handed
  /// over, so a rebuilt section moves into the state instead of being copied.
  static void take_quest_followup(Value&& followup, Value* result, const TakeEffectsFn& take);
  static void take_mainline_followup(Value&& followup, Value* result, const TakeEffectsFn& take);
  /// Quest then mainline reconciliation with their follow-ups, without a result.
  static void reconcile_state(const Value& state, const FollowupFn& quest_reconcile,
                              const FollowupFn& mainline_reconcile, const ApplyEffectsFn& apply);

  // Interruption stack.
  /// `mainline_interruption_stack` becomes the synced stack; nothing without the stack.
  static void sync_mainline_interruption_stack(Value& state, const StackSyncFn& sync);
  /// Moves the event's entries to the completed history; an empty id changes nothing.
  static void complete_mainline_interruption(Value& state, const std::string& event_id,
                                             const StackCompleteFn& complete);
};

}  // namespace tv
