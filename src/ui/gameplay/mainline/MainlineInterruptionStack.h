#pragma once
// MainlineInterruptionStack: records the long-form household events that come
// up while the chapter-one mainline still runs, with where the mainline stood
// when each arose and, once resolved, where it stood then.
//
// Invariants: never writes the state and never touches the event or the flow;
// every operation returns the whole stack {revision 1, entries, completed}.
// `entries` holds at most one entry per pending event id, in the order they
// arose; `completed` holds the newest 12 resolved entries, oldest first.

#include <string>

#include "ui/gameplay/mainline/IMainlineInterruptionStack.h"

namespace tv {

class MainlineInterruptionStack : public IMainlineInterruptionStack {
 public:
  static constexpr int64_t REVISION = 1;
  static constexpr size_t MAX_HISTORY = 12;

  Value initial_state() const override;
  /// A deep copy of `raw` with list fields repaired and revision 1; other keys kept.
  Value ensure_state_defaults(const Value& raw) const override;
  Value sync_pending_event(const Value& state) const override;
  Value complete_event(const Value& state, const std::string& event_id) const override;

  /// Whether the mainline holds the game: an active beat, not complete, first hour not over.
  static bool mainline_active(const Value& state);
};

}  // namespace tv
