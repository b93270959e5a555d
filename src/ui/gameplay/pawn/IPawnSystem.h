#pragma once
// The pawn module's services beyond the module protocol (see
// ui/gameplay/core/GameModule.h): the load-time normalisation with the legacy
// holdings step, and the monthly jump's yields and lapses. "pawn_change" goes
// through SectionChangeApplier.

#include <cstdint>

#include "ui/gameplay/core/GameModule.h"

namespace tv {

class IPawnSystem : public GameModule, public SectionChangeApplier {
 public:
  // What a held share yields each day, per share (the ledger page shows it too).
  static constexpr int64_t WELL_SHARE_DAILY_CLEAN_WATER = 3;
  static constexpr int64_t LIME_KILN_DAILY_LIMESTONE = 1;
  static constexpr int64_t LIME_KILN_DAILY_SILVER_WEN = 18;

  using GameModule::ensure_state_defaults;
  /// Normalised copy; with the flag (loading a save or restoring a checkpoint)
  /// a section without its provenance version drops the legacy well share.
  virtual Value ensure_state_defaults(const Value& section, bool reconcile_legacy_initial_assets) const = 0;
  /// Effects of a jump of `days` days plus `period_summary`; changes nothing.
  virtual Value aggregate_period_effects(const Value& state, int64_t days) const = 0;
};

}  // namespace tv
