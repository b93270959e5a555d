#pragma once
// How one quest objective is met, how a command is written down as evidence,
// and the progress record screens show.
//
// Invariants: pure functions of their arguments; an objective of an unknown
// type or with state of the wrong type is simply not met; evidence, once
// recorded, is never removed. Objective states of one quest are a record of
// objective id -> {type, completed, met, met_at_day?, evidence?}.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Value.h"

namespace tv {

class QuestObjectiveEvaluator {
 public:
  /// `fireseed_node_ids`: tech nodes whose research counts as a fireseed calibration.
  explicit QuestObjectiveEvaluator(std::vector<std::string> fireseed_node_ids = {});

  /// The 33 objective types, in table order.
  static const std::vector<std::string>& objective_types();
  /// Its `id` when not empty, else type (default "objective") + "_" + position.
  static std::string objective_id(const Value& objective, size_t index);

  /// The top-level state sections the objective's type reads beyond the
  /// quest's own objective states ("*": it may read any).
  static std::vector<std::string> sections_read(const Value& objective);
  /// The step `id` counts as done in `quest_states` (completed or met), as
  /// rebuild_states reads it: a step done so is not evaluated against the state.
  static bool step_done(const Value& quest_states, const std::string& id);
  /// The step `id`'s state in `quest_states` when it is a record, else null.
  static const Value* state_in(const Value& quest_states, const std::string& id);
  /// Whether a step not done yet is met now, as rebuild_states evaluates it:
  /// `before` the state of the step it follows (`after`), `own` its own state.
  bool step_met(const Value& state, const Value& objective, const std::string& after, const Value* before,
                const Value* own) const;

  /// True when the objective is met by the state now. `quest_states` are the
  /// quest's objective states to consult (nullptr: the ones stored in quest_state).
  bool is_met(const Value& state, const Value& quest, const Value& objective,
              const Value* quest_states) const;

  /// Command matching of "command_success": type, match_any, match (as text).
  static bool command_matches(const Value& objective, const Value& command);
  /// `state_match` on the whole state (empty or absent holds).
  static bool state_match_holds(const Value& state, const Value& state_match);
  /// The plot a "farm_plot_state" objective matches now, 0 for none.
  int64_t matched_plot_id(const Value& state, const Value& objective, const Value& quest_states) const;

  /// Objective states of a quest rebuilt from `stored` (completed quest: all done).
  Value rebuild_states(const Value& state, const Value& quest, bool quest_completed,
                       const Value& stored) const;
  /// True when every record objective counts as complete.
  bool objectives_complete(const Value& state, const Value& quest, const Value& quest_states) const;
  /// {done, total, items}.
  Value progress(const Value& state, const Value& quest, const Value& quest_states) const;

  /// The plot a command touched: its positive plot_id, or the farm's selected plot
  /// for tool/plant/harvest commands; 0 otherwise.
  static int64_t affected_plot_id(const Value& before, const Value& after, const Value& command);
  /// Records the command's evidence into one quest's objective states (already
  /// rebuilt or stored). Returns true when anything changed.
  bool record_evidence(const Value& state, const Value& quest, const Value& command, const Value& result,
                       int64_t affected_plot, Value& quest_states) const;

  /// The evidence half of record_evidence: `quest_states` taken as they are
  /// (no rebuild first). Returns true when anything changed.
  bool write_evidence(const Value& state, const Value& quest, const Value& command, const Value& result,
                      int64_t affected_plot, Value& quest_states) const;
  /// True when an objective that evidence can complete is not completed in
  /// `quest_states`; false: write_evidence changes nothing, whatever the command.
  static bool open_for_evidence(const Value& quest, const Value& quest_states);

  /// The command types write_evidence can take as evidence now: an open
  /// objective (its earlier step done) asking for one of `types`, or for any
  /// (`any`: a command step naming no type, a field step). A command of
  /// another type changes nothing, so a replay need not rebuild it.
  struct EvidenceGate {
    bool any = false;
    std::vector<std::string> types;
    bool admits(const std::string& type) const;
  };
  static EvidenceGate evidence_gate(const Value& quest, const Value& quest_states);

  /// The command rebuilt from an action-log entry; null when the entry does not count.
  static Value command_from_log_entry(const Value& state, const Value& entry);
  /// The type of the command command_from_log_entry rebuilds; empty when it gives null.
  static std::string log_entry_type(const Value& entry);

 private:
  bool met_by_type(const Value& state, const Value& objective, const Value& quest_states) const;
  /// met_by_type for the objective read under the resolved `id`, without copying it.
  bool counts_complete(const Value& state, const Value& objective, const std::string& id,
                       const Value& quest_states, const std::map<std::string, bool>& counted) const;
  bool met_as(const Value& state, const Value& objective, const std::string& id,
              const Value& quest_states) const;
  bool raid_met(const Value& state, const Value& objective) const;

  std::vector<std::string> _fireseed_node_ids;
};

}  // namespace tv
