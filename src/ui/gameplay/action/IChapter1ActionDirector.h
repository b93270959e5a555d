#pragma once
// The home action director's check that a command was built against the
// action stage still showing (see ui/gameplay/core/GameModule.h for the scheme).

#include "engine/core/Value.h"

namespace tv {

class IChapter1ActionDirector {
 public:
  virtual ~IChapter1ActionDirector() = default;
  /// {"valid": true}, or the stale-context refusal (with "valid" false).
  virtual Value validate_command_context(const Value& state, const Value& command) const = 0;
};

}  // namespace tv
