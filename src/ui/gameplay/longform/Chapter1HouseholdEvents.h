#pragma once
// The nine timed household events of the long-form economy: when each is
// raised at a day close, the record the player sees, and what every choice does.
//
// Invariants: stateless; never writes the game state. At most one event is
// pending (`chapter1_phase.pending_event`); each event comes once per run, kept
// from returning by its milestone "<event id>_resolved". A refused choice
// returns no effects, so the event stays pending with nothing changed.

#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "ui/gameplay/core/ModuleKit.h"

namespace tv {

class Chapter1LongformSystem;

class Chapter1HouseholdEvents {
 public:
  /// The nine event ids, in the order their rules are tested.
  static const std::vector<std::string>& event_ids();
  /// The player-facing record {id, title, body, options [{id, title, desc}]}; {} for an unknown id.
  static Value event_record(const std::string& event_id);
  /// True when the event's "<id>_resolved" milestone is set in the phase.
  static bool resolved(const Value& phase, const std::string& event_id);

  /// Day close: stores the first event whose rule holds in `phase.pending_event`,
  /// unless the long form is inactive or an event is already pending. `state`
  /// already carries the day's updated sections.
  static void ensure_pending_event(Value& phase, const Value& state);
  /// The same with the day's updated sections handed beside the state, which
  /// still holds the old ones.
  static void ensure_pending_event(Value& phase, const Value& state, const Value& threat,
                                   const Value& population, const Value& economy);

  /// Why `choice_id` of the pending `event_id` (the caller checked that it is
  /// pending) cannot be settled now: an event or choice without a rule, or the
  /// choice's own shortfall. Nothing when it can.
  static kit::Verdict check(const Chapter1LongformSystem& economy, const Value& state,
                            const std::string& event_id, const std::string& choice_id);
  /// Settles a choice that `check` let through: {effects, result}. Only the
  /// wilderness hunt takes a roll.
  static Value resolve(const Chapter1LongformSystem& economy, const Value& state, const std::string& event_id,
                       const std::string& choice_id, Value& rolls);

  /// Summary rows for the choices made in the eight timed events, in table
  /// order: {id, title, choice, consequence, tone}.
  static Value key_choices(const Value& milestones);
};

}  // namespace tv
