#pragma once
// MilestoneDetector: one-time achievements described by data. Each definition
// names a dotted path into the state, an operator and a threshold; the first
// state that meets it reaches the milestone, which is reported once.
//
// Invariants:
//  - The definitions are read once, at construction, in file order.
//  - An id moves once from unreached to achieved and never back; only
//    `load_achieved` replaces the set. The set lives here, not in the game
//    state, so whole-state swaps (checkpoint restore, rebirth) leave it alone.
//  - Only ids of the definitions are ever held: a loaded id no definition
//    names is dropped, so a save's list cannot grow the set.

#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/Signal.h"
#include "ui/gameplay/milestone/IMilestoneDetector.h"

namespace tv {

class MilestoneDetector : public IMilestoneDetector {
 public:
  static constexpr const char* DEFINITIONS_FILE = "res://ui/gameplay/data/milestone_definitions.json";

  /// Loads the packaged definitions.
  MilestoneDetector();
  /// Uses the given parsed definitions ({"milestones": [...]}).
  explicit MilestoneDetector(const Value& definitions);

  Value check_milestones(const Value& state) override;
  void load_achieved(const Value& ids) override;
  Value get_achieved_ids() const override;

  const Value& definitions() const { return _definitions; }
  bool is_achieved(const std::string& id) const;

  /// The value at a dotted path; 0 when a step is missing or not a dictionary.
  static Value value_at(const Value& state, const std::string& path);
  /// The comparison of `value` and `threshold` under the operator ("gte" when empty).
  static bool compare(const Value& value, const std::string& op, const Value& threshold);

  /// Emitted once per newly reached milestone, in definition order.
  Signal<const Value&> milestone_triggered;

 private:
  void _read(const Value& definitions);

  Value _definitions = Value::array();
  std::unordered_set<std::string> _defined;  // ids of the definitions
  std::vector<std::string> _achieved;        // in the order reached or loaded
  std::unordered_set<std::string> _achieved_set;
};

}  // namespace tv
