#pragma once
// The family's bodily state: health 0..100, a hunger and a thirst day counter
// (0..3), gut risk 0..100 and an illness stage 0..2, plus the old satiety keys
// that earlier saves and other rules still read.
//
// Invariants after any operation that writes: every key owned here holds a
// whole number in its range (`unsafe_intake_today` a list of texts,
// `last_health_settlement` a map), and the mirror keys (`satiety`,
// `child_satiety`, `child_hunger`, `child_starvation_days`, `critical_days`)
// agree with the current ones. Handles no command; holds no state.

#include <cstdint>

#include "ui/gameplay/survival/IHouseholdHealthSystem.h"

namespace tv {

class HouseholdHealthSystem : public IHouseholdHealthSystem {
 public:
  static constexpr int64_t MAX_HEALTH = 100;
  static constexpr int64_t MAX_RISK = 100;
  static constexpr int64_t RECOVERY = 8;
  static constexpr int64_t GUT_RISK_RELIEF = 15;
  static constexpr int64_t GUT_RISK_AFTER_OUTBREAK = 40;
  static constexpr int64_t DAY_COUNTER_CAP = 3;
  static constexpr int64_t MAX_ILLNESS_STAGE = 2;

  /// Health lost when one need is missing / both are, by day counter 0..3.
  static int64_t single_need_damage(int64_t counter);
  static int64_t dual_need_damage(int64_t counter);
  /// Health lost per day at illness stage 0..2.
  static int64_t illness_damage(int64_t stage);

  /// Health keys defaulted, typed and clamped, then the mirror rule; in place.
  void ensure_state_defaults(Value& state) const override;
  /// One `household_health_change` map, in place.
  void apply_change(Value& state, const Value& change) const override;
  /// Mirror keys rewritten from the current ones; day counters reset by what is held.
  void sync_legacy_mirrors(Value& state) const override;
  /// The day's health effects (`resource_set`, `household_health_state`,
  /// `narration`), never empty. Reads a normalised copy; writes nothing.
  Value settle_day(const Value& state) const override;
  /// `household_health_overview`.
  Value build_snapshot(const Value& state) const override;
  const SectionReads& overview_reads() const override;
};

}  // namespace tv
