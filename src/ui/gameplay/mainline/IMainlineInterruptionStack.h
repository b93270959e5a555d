#pragma once
// The mainline interruption stack as the hub keeps it in step (see
// ui/gameplay/core/GameModule.h). Not a dispatch module.

#include <string>

#include "engine/core/Value.h"

namespace tv {

class IMainlineInterruptionStack {
 public:
  virtual ~IMainlineInterruptionStack() = default;
  /// {revision, entries: [], completed: []}.
  virtual Value initial_state() const = 0;
  /// The stack synced with the long-form household's pending event.
  virtual Value sync_pending_event(const Value& state) const = 0;
  /// The stack after the event's entries moved to the completed history.
  virtual Value complete_event(const Value& state, const std::string& event_id) const = 0;
  /// A stored stack of any shape repaired (the snapshot's copy).
  virtual Value ensure_state_defaults(const Value& raw) const {
    return raw.is_object() ? raw : initial_state();
  }
};

}  // namespace tv
