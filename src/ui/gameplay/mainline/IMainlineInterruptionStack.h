#pragma once
// The mainline interruption stack as the hub keeps it in step (see
// ui/gameplay/core/GameModule.h). Not a dispatch module.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Value.h"

namespace tv {

class IMainlineInterruptionStack {
 public:
  virtual ~IMainlineInterruptionStack() = default;
  /// {revision, entries: [], completed: []}.
  virtual Value initial_state() const = 0;
  /// The stack synced with the long-form household's pending event.
  virtual Value sync_pending_event(const Value& state) const = 0;
  /// What the sync reads: the stack itself, the household's pending event,
  /// where the mainline stands (and whether the first hour is over), and the
  /// day an entry is made.
  static const std::vector<std::string_view>& sync_reads() {
    static const std::vector<std::string_view> reads = {"mainline_interruption_stack", "chapter1_phase",
                                                        "mainline_flow", "story_flags", "calendar_clock"};
    return reads;
  }
  /// The stack after the event's entries moved to the completed history.
  virtual Value complete_event(const Value& state, const std::string& event_id) const = 0;
  /// A stored stack of any shape repaired (the snapshot's copy).
  virtual Value ensure_state_defaults(const Value& raw) const {
    return raw.is_object() ? raw : initial_state();
  }
};

}  // namespace tv
