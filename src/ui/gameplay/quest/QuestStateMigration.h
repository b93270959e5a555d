#pragma once
// Reading a quest_state written before revision 4 back: legacy ids, completions
// inferred from flags and state, prerequisite closure, objective-state
// migration, recovered accepted side quests and the migration log.
//
// Invariants: pure; the legacy mapping, the closure and normalising run on
// every rebuild, the one-time steps only while the stored revision is below 4.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Value.h"

namespace tv {

class QuestObjectiveEvaluator;

class QuestStateMigration {
 public:
  static constexpr int64_t STATE_REVISION = 4;

  /// `quests`: the quest list in file order, fixed from here on; both must outlive this object.
  QuestStateMigration(const Value& quests, const QuestObjectiveEvaluator& evaluator);

  /// The ids a stored completed id counts for (itself first, then legacy targets).
  static std::vector<std::string> legacy_targets(const std::string& id);
  /// The stored ids that make `id` count as completed besides itself.
  static std::vector<std::string> legacy_sources(const std::string& id);
  /// The one old id a quest stood for, empty when none (legacy_sources without a list).
  static std::string_view legacy_source(std::string_view id);

  /// The completed list on load; `repaired` receives the ids inference added.
  Value completed_on_load(const Value& state, int64_t revision, Value* repaired) const;
  /// Adds `requires` of completed main quests until nothing changes.
  void close_prerequisites(Value& completed) const;
  /// Completions inferred from an old state (flags, inventory, state objectives).
  Value infer_completed(const Value& state) const;
  /// Stored objective states migrated and normalised (only completed entries kept).
  Value normalise_objective_states(const Value& stored) const;
  /// The same, taking the entries over from a table the caller is done with.
  Value normalise_objective_states(Value&& stored) const;
  /// Accepted side quests on load.
  Value accepted_on_load(const Value& section, int64_t revision, const Value& completed) const;
  /// The stored log, with a record appended when 0 < revision < 4 and ids were repaired.
  static Value migration_log(const Value& section, int64_t revision, const Value& repaired);

 private:
  const Value* quest_by_id(std::string_view id) const;
  template <typename Stored>
  Value normalise(Stored&& stored) const;
  static Value migrate_entry(const Value& entry);
  static Value migrate_entry(Value&& entry);
  static void add_unique(Value& list, const std::string& id);

  const Value& _quests;
  const QuestObjectiveEvaluator& _evaluator;
  std::map<std::string, const Value*, std::less<>> _by_id;  // a later duplicate wins; found by a view
  // The last current section's completed list and what it loads as (read on
  // every pass; it moves only when a quest completes).
  mutable Value _completed_from;
  mutable Value _completed_as;
  mutable bool _completed_held = false;
};

}  // namespace tv
