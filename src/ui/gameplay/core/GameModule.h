#pragma once
// The module protocol: what every gameplay module offers the hub, and the small
// capability interfaces some modules add.
//
// Scheme (read this before adding a module):
//  - Every gameplay module derives from `GameModule`. Its source opens with its
//    HANDLED table; `handled()` returns it and `can_handle` looks in it.
//  - Optional operations are capabilities: a module also derives from
//    `TimeAdvancingModule`, `CommandObserver`, `StateReconciler` or
//    `SectionChangeApplier` when it offers them. The hub asks with a
//    dynamic_cast; never by name.
//  - Services that only one module offers (a weather key for a day, the squad's
//    slot refresh, ...) are declared in one pure interface header per module,
//    in the folder that module will live in, named I<ClassName>.h (for example
//    ui/gameplay/squad/ISquadSystem.h). The real class derives from it. Helpers
//    that are not modules (the action director, household health, the
//    interruption stack, the milestone detector) follow the same naming.
//  - A module the game does not have yet is simply absent: the hub holds
//    nullptr, dispatch passes over it, and its daily steps and observers are
//    skipped.
//
// Modules keep no game state of their own: preview, settle and the daily
// operations read the state and return dictionaries. Only the apply operation
// of a module's own change key writes the state (its section).

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Value.h"

namespace tv {

/// The top-level state sections a read reads; "*" for a read that may read
/// any. A module declares its overview's beside its build: the hub keeps the
/// overview while none of them was written since it was built.
using SectionReads = std::vector<std::string_view>;

/// `own` and the sections of each of `also`, each once (`also` first).
inline SectionReads section_reads(std::initializer_list<std::string_view> own,
                                  std::initializer_list<const SectionReads*> also = {}) {
  SectionReads out;
  auto add = [&out](std::string_view s) {
    if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
  };
  for (const SectionReads* part : also)
    for (std::string_view s : *part) add(s);
  for (std::string_view s : own) add(s);
  return out;
}

/// The clock and its mirrors: what a read of the day or the hour reads.
inline const SectionReads& clock_reads() {
  static const SectionReads reads = {"calendar_clock", "day", "hours_passed", "day_phase"};
  return reads;
}

/// The household numbers the health rules keep and mirror.
inline const SectionReads& household_reads() {
  static const SectionReads reads = {"household_satiety",     "satiety",
                                     "child_satiety",         "child_hunger",
                                     "household_health",      "household_starvation_days",
                                     "dehydration_days",      "child_starvation_days",
                                     "critical_days",         "gut_risk",
                                     "illness_stage",         "unsafe_intake_today",
                                     "last_health_settlement"};
  return reads;
}

/// Any section: a read that declares nothing narrower is built anew after every write.
inline const SectionReads& any_reads() {
  static const SectionReads reads = {"*"};
  return reads;
}

class GameModule {
 public:
  virtual ~GameModule() = default;

  /// The command types this module settles (its HANDLED table).
  virtual const std::vector<std::string>& handled() const = 0;
  /// True when the type is in `handled()`.
  virtual bool can_handle(const std::string& type) const {
    for (const auto& t : handled()) {
      if (t == type) return true;
    }
    return false;
  }

  /// A fresh section for a new game (empty when the module owns none).
  virtual Value initial_state() const { return Value::object(); }
  /// `section` completed with its defaults; `state` is the whole state for
  /// modules whose defaults depend on it.
  virtual Value ensure_state_defaults(const Value& section, const Value& /*state*/) const { return section; }

  /// What the command would do now: {"available", "title", "body", ...}. Never writes.
  virtual Value preview(const Value& state, const Value& command) const = 0;
  /// The previews of several of this module's commands against one state, in
  /// order: the same answers as `preview` one by one. A module whose preview
  /// normalises its section each time overrides this to do it once for all.
  virtual std::vector<Value> preview_each(const Value& state,
                                          const std::vector<const Value*>& commands) const {
    std::vector<Value> out;
    out.reserve(commands.size());
    for (const Value* command : commands) out.push_back(preview(state, *command));
    return out;
  }
  /// Decides the command: {"effects", "result"}. Writes nothing; may take rolls
  /// from the front of `rolls`.
  virtual Value settle(const Value& state, const Value& command, Value& rolls) const = 0;

  /// The module's day step: effects for the day just begun ({} for none).
  virtual Value daily_effects(const Value& /*state*/, const Value& /*balance*/) const {
    return Value::object();
  }
  /// The module's overview for screens.
  virtual Value build_snapshot(const Value& /*state*/) const { return Value::object(); }
  /// What `build_snapshot` reads, declared beside it (a read added to the
  /// overview is added here). Any section unless the module says.
  virtual const SectionReads& overview_reads() const { return any_reads(); }
  /// Sections the overview reads a few values of, which most writes move (the
  /// purse in the market, the food days in the economy). They are named in
  /// overview_reads() too, but the hub keeps the overview across their writes
  /// while `overview_watch` reads the same of them, and has `refresh_overview`
  /// work out again the pieces that read the rest of them.
  virtual const SectionReads& overview_watched() const {
    static const SectionReads none;
    return none;
  }
  /// What the overview reads of the watched sections, as one value, but what
  /// `refresh_overview` works out again.
  virtual Value overview_watch(const Value& /*state*/) const { return Value(); }
  /// Whether `overview_watch(state)` would give `seen`.
  virtual bool overview_watch_holds(const Value& seen, const Value& state) const {
    return identical_values(seen, overview_watch(state));
  }
  /// The pieces of `overview` (this module's overview of a state that reads
  /// the same as `state` but in those pieces) worked out again for `state`.
  virtual void refresh_overview(Value& /*overview*/, const Value& /*state*/) const {}
};

/// Work that advances with elapsed shichen (workshop crafts, research).
class TimeAdvancingModule {
 public:
  virtual ~TimeAdvancingModule() = default;
  virtual Value advance_time_effects(const Value& state, int64_t elapsed_shichen) const = 0;
};

/// Reaction to another module's successful command: a follow-up ({} for none).
class CommandObserver {
 public:
  virtual ~CommandObserver() = default;
  /// `before` is the before-state subset taken just before the command settled.
  virtual Value observe_command(const Value& before, const Value& state, const Value& command,
                                const Value& result) const = 0;
};

/// Completes whatever the state already satisfies: a follow-up ({} for none).
class StateReconciler {
 public:
  virtual ~StateReconciler() = default;
  virtual Value reconcile_state(const Value& state) const = 0;
};

/// The apply operation of the module's own change key (e.g. "farm_change").
/// The one place a module writes the state: its own section.
class SectionChangeApplier {
 public:
  virtual ~SectionChangeApplier() = default;
  virtual void apply_section_change(Value& state, const Value& change) const = 0;
  /// The same for a change handed over: an applier may move its values into
  /// the section instead of copying them. Copies unless overridden.
  virtual void take_section_change(Value& state, Value&& change) const {
    apply_section_change(state, change);
  }
};

}  // namespace tv
