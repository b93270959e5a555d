#pragma once
// Picks the one objective the banner shows (mainline, quest, pending event or
// night raid) and builds the tracked side quest's payload. The call to
// action is matched against the home bar so the banner and the bar agree.
//
// Invariants: no state; both calls are pure functions of their arguments.

#include <string>

#include "engine/core/Value.h"

namespace tv {

class Chapter1QuestSystem;

class ActiveObjectiveResolver {
 public:
  static constexpr int64_t PAYLOAD_REVISION = 2;

  /// The active objective payload, or {}. `quest_state` is the quest read model,
  /// `mainline` the mainline read model, `resolved_actions` the home bar's cards.
  Value resolve(const Value& state, const Chapter1QuestSystem* quest_system = nullptr,
                const Value& quest_state = Value::object(), const Value& action_context = Value::object(),
                const Value& mainline = Value::object(),
                const Value& resolved_actions = Value::array()) const;
  /// The tracked side quest's payload, or {}.
  Value resolve_tracked_side(const Value& state, const Value& quest_state = Value::object()) const;

  /// The button text of a route; `fallback` for routes without one.
  static std::string route_text(const std::string& route, const std::string& fallback);
  /// Banner checklist rows from an objective's `items`.
  static Value checklist(const Value& objective);
  /// `source_label` of a payload source.
  static std::string source_label(const std::string& source);
};

}  // namespace tv
