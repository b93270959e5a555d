#pragma once
// The household's health rules the hub calls (not a dispatch module; see
// ui/gameplay/core/GameModule.h for the interface scheme).

#include "engine/core/Value.h"
#include "ui/gameplay/core/GameModule.h"

namespace tv {

class IHouseholdHealthSystem {
 public:
  virtual ~IHouseholdHealthSystem() = default;
  /// Household health defaults, in place.
  virtual void ensure_state_defaults(Value& state) const = 0;
  /// The "household_health_change" effect: health, gut risk, illness, unsafe intake.
  virtual void apply_change(Value& state, const Value& change) const = 0;
  /// The shared satiety copied to its old keys; day counters re-derived.
  virtual void sync_legacy_mirrors(Value& state) const = 0;
  /// The day's health settlement (effects).
  virtual Value settle_day(const Value& state) const = 0;
  /// The read model `household_health_overview` (empty unless the real rules are present).
  virtual Value build_snapshot(const Value& /*state*/) const { return Value::object(); }
  /// What `build_snapshot` reads (see GameModule::overview_reads).
  virtual const SectionReads& overview_reads() const { return any_reads(); }
};

}  // namespace tv
