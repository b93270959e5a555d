#pragma once
// Chapter1MainlineFlowSystem: the chapter-one mainline, an ordered list of
// beats, each a small phase machine (intro stories -> quest or choice/command
// -> result stories -> next beat), completed also from gameplay evidence.
//
// Invariants: never writes the state; every operation returns effects or a
// read model. Of any flow it returns: `revision` is 1, `active_quest_id` is
// non-empty only in "task_active", `pending_story_ids` is empty outside
// "story_pending", and "complete" is final. An effect block contributes only
// its pass-through keys; blocks that meet in one command are merged with
// same-key numeric deltas added, never dropped.

#include <map>
#include <string>
#include <vector>

#include "ui/gameplay/core/TableModule.h"
#include "ui/gameplay/mainline/IMainlineFlowForm.h"

namespace tv {

class Chapter1MainlineFlowSystem : public TableModule<Chapter1MainlineFlowSystem>,
                                   public CommandObserver,
                                   public StateReconciler,
                                   public IMainlineFlowForm {
 public:
  static constexpr int64_t REVISION = 1;

  /// `beat_data` {beats: [...]}, `story_node_data` {nodes: [...]}, `quest_data` {quests: [...]}.
  Chapter1MainlineFlowSystem(const Value& beat_data, const Value& story_node_data, const Value& quest_data);

  // --- Protocol -------------------------------------------------------------------
  /// Reading the front story (two types), a choice and a mainline command.
  /// Previews are {available, mainline: the pending-story preview or the action
  /// validation}.
  static const CommandTable<Chapter1MainlineFlowSystem>& command_table();
  /// The base flow with the first beat activated.
  Value initial_state() const override;
  /// The flow for `state` with `section` standing for its `mainline_flow`:
  /// normalised when it names an active beat, else migrated from the state.
  Value ensure_state_defaults(const Value& section, const Value& state) const override;
  /// The `mainline` read model.
  Value build_snapshot(const Value& state) const override;
  const SectionReads& overview_reads() const override;
  /// The clock and the goods: declared for the story gate the home reads ask
  /// through this module, but the read model itself reads nothing of them.
  const SectionReads& overview_watched() const override;
  /// {} or {effects, result}.
  Value observe_command(const Value& before, const Value& state, const Value& command,
                        const Value& result) const override;
  /// {} or {effects, result}: a completed quest or satisfied command evidence.
  Value reconcile_state(const Value& state) const override;

  // --- Accessors ----------------------------------------------------------------------
  /// A copy of the beat record, or {}.
  Value beat_for_id(const std::string& id) const;
  /// The story node ids in file order.
  Value story_node_order() const { return _node_order; }
  /// The state's flow, normalised or migrated (never stored here).
  Value ensure_flow(const Value& state) const;
  /// The same, read in place when the stored flow is already in form (most
  /// commands): `scratch` holds the worked-out copy otherwise.
  const Value& flow_in_place(const Value& state, Value& scratch) const;
  /// True when ensure_flow would give back the stored flow as it is.
  bool flow_in_form(const Value& stored) const override;
  /// The flow as reading the waiting story sees it (its phase and its pending
  /// stories): the stored one in place where bringing it to form leaves those
  /// as they are, else ensure_flow(state) held in `formed`.
  const Value& story_flow(const Value& state, Value& formed) const;

  // --- Rules (public for tests) -------------------------------------------------------
  static Value base_flow();
  Value normalize_flow(const Value& stored) const;
  Value migrate_flow(const Value& state) const;
  Value activate_beat(Value flow, const std::string& beat_id) const;
  Value complete_and_advance(Value flow) const;
  /// After the active beat is done: its result stories to read first, else the next beat.
  Value finish_active_beat(Value flow, const Value* beat) const;
  /// The settle of a beat completed by `branch`: the branch recorded, the beat
  /// finished, its completion effects and the narration; `extra` joins the result.
  Value settle_beat_completion(Value flow, const Value& beat, const std::string& branch,
                               const Value& narration, const Value& extra = Value::object()) const;
  Value advance_after_story(Value flow, const Value& state) const;
  /// The choice the reader took on the beat's own choice script while the
  /// story `node` was read, when that answers the beat now; "" otherwise.
  std::string choice_answered_while_reading(const Value& state, const Value& flow, const Value& node) const;
  Value settle_choice(const Value& state, Value flow, const std::string& choice, const Value& command,
                      const std::string& node_id) const;
  /// The 28 recognised keys of an effect block, deep-copied.
  static Value pass_through(const Value& block);
  /// `base` with `followup` merged in: flag lists joined, delta maps added per
  /// key, ensure-min keeps the larger, set-style maps take the follow-up.
  static Value merge_effects(const Value& base, const Value& followup);
  bool quest_completed(const Value& state, const std::string& quest_id) const;
  bool conditions_hold(const Value& conditions, const Value& state) const;
  Value pending_story_preview(const Value& state, const Value& flow) const;

  // --- Evidence completion -------------------------------------------------------------
  static bool requires_evidence(const Value& beat);
  /// The ids the beat waits for, after its branch is picked.
  static Value effective_required_ids(const Value& beat, const Value& flow);
  /// The entry that satisfies the beat under its policy, or {}.
  static Value satisfied_evidence(const Value& state, const Value& beat, const Value& flow);
  static bool first_defense_completed(const Value& state);

 private:
  const Value* beat_ptr(const std::string& id) const;
  const Value* node_ptr(const std::string& id) const;
  int64_t node_cursor(const std::string& id) const;
  /// Why the front story of `flow` cannot be read now, if it cannot.
  kit::Verdict consume_refusal(const Value& state, const Value& flow) const;
  /// Reads the front story of `flow`, which the check let through: {effects, result}.
  Value consume_front_story(const Value& state, Value flow) const;
  /// The reading a story script's read or skip brings: {} when it names another story.
  Value consume_after_script(const Value& state, const Value& command) const;
  /// The first validation row that refuses a choice or a mainline command.
  kit::Verdict action_refusal(const Value& flow, const Value& command, bool choice) const;
  kit::Verdict check_consume(const Value& state, const Value& command) const;
  Value build_consume(const Value& state, const Value& command, Value& rolls) const;
  Value preview_consume(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  kit::Verdict check_choice(const Value& state, const Value& command) const;
  Value build_choice(const Value& state, const Value& command, Value& rolls) const;
  kit::Verdict check_complete(const Value& state, const Value& command) const;
  Value build_complete(const Value& state, const Value& command, Value& rolls) const;
  Value preview_action(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value quest_transition(Value flow, const std::string& quest_id) const;
  Value observe_evidence_completion(const Value& flow_before, const Value& state) const;
  Value complete_command_beat_from_flow(const Value& state, const Value& flow) const;
  Value complete_choice_from_entry(const Value& beat, Value flow, const Value& entry) const;
  Value complete_command_from_entry(const Value& beat, Value flow, const Value& entry) const;

  Value _beats = Value::array();        // file order, non-records kept and skipped
  Value _beat_index = Value::object();  // id -> deep copy
  std::string _first_beat;
  Value _nodes = Value::object();      // id -> node
  Value _node_order = Value::array();  // node ids, file order
  std::map<std::string, int64_t> _node_positions;
  std::map<std::string, std::vector<std::string>> _quest_flags;  // quest id -> completion flags
};

}  // namespace tv
