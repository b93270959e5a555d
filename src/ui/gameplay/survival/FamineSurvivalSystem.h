#pragma once
// The household's own actions of the day (rest, beg for water, distil, identify
// greens ...), rows of the packaged action table. Settles the one command type
// "survival.execute_action": availability, a success roll against a rate that
// decays with the day's repeats, energy, forced rest, the clock, and the
// emergency-only actions; publishes `survival_overview`.
//
// Invariants: the index holds only rows that passed the load check (see
// `validate_action`), in table order, a later row of an id replacing the earlier
// one in its first place. The one command is a row of the command table: its
// preview's availability is exactly the settle's check, and only the success
// roll decides the rest. Holds no game state.

#include <string>
#include <unordered_map>
#include <vector>

#include "ui/gameplay/core/TableModule.h"
#include "ui/gameplay/survival/IFamineSurvivalSystem.h"

namespace tv {

class FamineSurvivalSystem : public TableModule<FamineSurvivalSystem, IFamineSurvivalSystem> {
 public:
  /// `action_data` is the loaded chapter1_actions.json, `balance_data` the balance.
  FamineSurvivalSystem(const Value& action_data, const Value& balance_data);

  /// "survival.execute_action": the availability check, then the roll and its outcome.
  static const CommandTable<FamineSurvivalSystem>& command_table();
  /// `survival_overview`: energy, satiety, water, child satiety, actions, danger hint.
  Value build_snapshot(const Value& state) const override;
  const SectionReads& overview_reads() const override;

  Value preview_action(const Value& state, const std::string& action_id) const override;
  Value get_available_actions(const Value& state) const override;

  /// The success rate of an action record today, 0..1.
  double success_rate(const Value& state, const Value& action) const;
  /// Why a row would be refused at load; empty when it is fit for play.
  static std::string validate_action(const Value& action);
  /// The indexed record of an id, or nullptr.
  const Value* action(const std::string& action_id) const;

 private:
  struct Check {
    bool available = false;
    bool hidden = false;  // conditions failed and the row asks to be hidden
    std::string reason;
  };
  Check check_action(const Value& state, const Value& action) const;
  bool emergency_open(const Value& state, const std::string& action_id) const;
  Value list_entry(const Value& state, const Value& action, const Check& check) const;
  kit::Verdict check_execute(const Value& state, const Value& command) const;
  Value build_execute(const Value& state, const Value& command, Value& rolls) const;
  Value preview_execute(const Value& state, const Value& command, const kit::Verdict& verdict) const;

  std::vector<Value> _actions;
  std::unordered_map<std::string, size_t> _index;
  Value _balance;
};

}  // namespace tv
