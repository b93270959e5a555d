#pragma once
// The market module's services beyond the module protocol (see
// ui/gameplay/core/GameModule.h): the day's move written where the section lies.

#include <optional>

#include "ui/gameplay/core/GameModule.h"

namespace tv {

class IMarketSystem : public GameModule {
 public:
  /// The day's move written into the stored section where it lies, as
  /// `daily_effects` and its merge would leave it; returns the day's other
  /// effects, or nothing when it is not done here (the caller then goes
  /// through `daily_effects`).
  virtual std::optional<Value> daily_effects_in_place(Value& /*state*/, const Value& /*balance*/) const {
    return std::nullopt;
  }
};

}  // namespace tv
