#pragma once
// SquadReadModel: `squad_overview`, everything the formation page, the role
// book and the wasteland map show of the party. Reads the state through the
// squad module's rules and changes nothing; takes no rolls. Stateless.

#include <string>
#include <vector>

#include "engine/core/Value.h"

namespace tv {

class SquadSystem;

class SquadReadModel {
 public:
  static Value build(const SquadSystem& sys, const Value& state);
  /// One squad member view (null for an id that names no configured member).
  static Value member_view(const SquadSystem& sys, const Value& squad, const std::string& id);
  /// Each configured task's reward rows, in task order.
  static std::vector<Value> task_reward_rows(const SquadSystem& sys);
  /// "%d/%d" with the value at least 0 and the maximum at least 1.
  static std::string ratio_text(int64_t value, int64_t maximum);
};

}  // namespace tv
