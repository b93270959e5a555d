#pragma once
// The home action director's check that a command was built against the
// action stage still showing (see ui/gameplay/core/GameModule.h for the scheme).

#include "engine/core/Value.h"
#include "ui/gameplay/core/GameModule.h"

namespace tv {

class IChapter1ActionDirector {
 public:
  /// What the home bar's cards and the active objectives read beside the
  /// survival, mainline and quest overviews and the mainline's story gate.
  static const SectionReads& home_reads() {
    static const SectionReads reads =
        section_reads({"chapter1_phase", "critical_days", "current_node_id", "longform_start_day",
                       "mainline_flow", "manor", "quest_state", "satiety", "story_flags", "today_actions"},
                      {&clock_reads()});
    return reads;
  }
  virtual ~IChapter1ActionDirector() = default;
  /// {"valid": true}, or the stale-context refusal (with "valid" false).
  virtual Value validate_command_context(const Value& state, const Value& command) const = 0;

  // Read models for the snapshots and the load repair; the defaults answer "nothing".
  /// The action context of the home screen.
  virtual Value resolve_action_context(const Value& /*state*/) const { return Value::object(); }
  /// The same for a snapshot that already holds the quest system's section
  /// of this very state (its build_snapshot): the quest reads are taken from
  /// it instead of being rebuilt. The `quest_section` arguments below are the
  /// same (null: rebuilt).
  virtual Value resolve_action_context_in(const Value& state, const Value* /*quest_section*/) const {
    return resolve_action_context(state);
  }
  /// The home bar's cards.
  virtual Value build_home_actions(const Value& /*state*/, const Value& /*survival_overview*/,
                                   const Value& /*pending_story_gate*/) const {
    return Value::array();
  }
  /// The actions the current objective points at.
  virtual Value get_objective_action_ids(const Value& /*state*/) const { return Value::array(); }
  /// The same two reads for a snapshot that already holds `action_context`
  /// (resolve_action_context of this very state) and, for the bar, the
  /// objective's action ids (null: the bar works them out). The answers are
  /// those of the plain reads; the context is just not worked out again.
  virtual Value objective_action_ids_in_context(const Value& state, const Value& /*action_context*/,
                                                const Value* /*quest_section*/ = nullptr) const {
    return get_objective_action_ids(state);
  }
  virtual Value build_home_actions_in_context(const Value& state, const Value& /*action_context*/,
                                              const Value* /*objective_action_ids*/,
                                              const Value& survival_overview, const Value& pending_story_gate,
                                              const Value* /*quest_section*/ = nullptr) const {
    return build_home_actions(state, survival_overview, pending_story_gate);
  }
  /// Whether the bar built in `action_context` reads the pending-story gate it
  /// is handed; where it does not, any gate gives the same cards.
  virtual bool reads_story_gate(const Value& /*action_context*/) const { return true; }
  /// {} or {current_node_id, story_cursor, migration_log} for a loaded save.
  virtual Value migration_story_fix(const Value& /*state*/) const { return Value::object(); }
};

}  // namespace tv
