#pragma once
// SquadExpeditions: the task list side of the squad module. Selecting a task,
// the task gate, the supply charge, the success score against the risk
// threshold, departure and resolution (rewards, morale, one injury, growth).
//
// Invariants:
//  - Stateless; every function reads the state it is handed and returns a
//    {effects, result} pair or a preview. Nothing here writes the state.
//  - The departure check, and the read model's per-task availability, share
//    one gate (`block_reason`).
//  - Only the resolution takes rolls, from the front, in a fixed order: the
//    outcome, one per reward range, the rare roll. The injured member is drawn
//    from a generator of its own, never from the roll buffer.

#include <cstdint>
#include <string>

#include "engine/core/Value.h"
#include "ui/gameplay/core/ModuleKit.h"

namespace tv {

class SquadSystem;

class SquadExpeditions {
 public:
  static constexpr double SCOUT_RARE_CHANCE = 0.35;
  static constexpr int64_t SCOUT_RARE_CHANCE_PERCENT = 35;
  static constexpr int64_t MIN_EXPEDITION_HEALTH = 40;
  static constexpr int64_t UNPAID_DAYS_LIMIT = 2;
  static constexpr int64_t DEPARTURE_SHICHEN = 2;
  static constexpr int64_t EXPERIENCE_PER_CARRY = 50;

  /// "第%d日第%d时辰" of an absolute shichen (negative counts as 0).
  static std::string time_text(int64_t absolute_shichen);
  /// The task's proficiency track ("salvage", "hunting", "mining", "exploration").
  static std::string proficiency_track(const std::string& task_id);

  /// {} when the task may start now, else {title, body, emphasis}. `task` may be null.
  static Value block_reason(const SquadSystem& sys, const Value& state, const Value& squad,
                            const Value* task);
  static int64_t equipment_energy_discount(const SquadSystem& sys, const Value& squad);
  static int64_t meal_bonus(const Value& state);
  /// Energy a departure asks for: at least 1.
  static int64_t energy_cost(const SquadSystem& sys, const Value& state, const Value& squad,
                             const Value& task);
  static int64_t load_used(const SquadSystem& sys, const Value& squad);
  static int64_t load_limit(const SquadSystem& sys, const Value& squad);
  /// {reduction, effective_risk, threshold}.
  static Value risk_data(const SquadSystem& sys, const Value& squad, const Value& task);
  static int64_t member_power(const SquadSystem& sys, const Value& squad, const std::string& id);
  static double success_score(const SquadSystem& sys, const Value& squad, const Value& task);
  static bool profession_active(const SquadSystem& sys, const Value& squad, const char* a,
                                const char* b = nullptr);

  // The three commands' checks, previews (what they show beside "available")
  // and builds; `squad` is the section as `SquadSystem::squad_state` gives it.
  static kit::Verdict check_select_in(const SquadSystem& sys, const Value& squad, const Value& command);
  static Value preview_select_in(const SquadSystem& sys, const Value& command, const kit::Verdict& verdict);
  static Value build_select(const SquadSystem& sys, const Value& state, const Value& command);
  static kit::Verdict check_start_in(const SquadSystem& sys, const Value& state, const Value& squad,
                                     const Value& command);
  static Value preview_start_in(const SquadSystem& sys, const Value& state, const Value& squad,
                                const Value& command, const kit::Verdict& verdict);
  static Value build_start(const SquadSystem& sys, const Value& state, const Value& command);
  static kit::Verdict check_resolve(const SquadSystem& sys, const Value& state, const Value& command);
  static Value preview_resolve(const SquadSystem& sys, const Value& state, const Value& command,
                               const kit::Verdict& verdict);
  /// Takes the outcome roll, the range rolls and the rare roll from `rolls`.
  static Value build_resolve(const SquadSystem& sys, const Value& state, const Value& command, Value& rolls);
};

}  // namespace tv
