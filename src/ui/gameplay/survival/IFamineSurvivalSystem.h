#pragma once
// What the hub asks of the household survival-action module beyond the
// protocol (see ui/gameplay/core/GameModule.h for the interface scheme).

#include <string>

#include "ui/gameplay/core/GameModule.h"

namespace tv {

class IFamineSurvivalSystem : public GameModule {
 public:
  /// {"available", "success_rate", "state", "disabled_reason"} of one action.
  virtual Value preview_action(const Value& state, const std::string& action_id) const = 0;
  /// The survival actions with "success_rate", "state" and "disabled_reason" filled in.
  virtual Value get_available_actions(const Value& state) const = 0;
};

}  // namespace tv
