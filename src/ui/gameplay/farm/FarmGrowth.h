#pragma once
// FarmGrowth: how crops grow by whole days — the stage texts and icons of a
// crop, growth days under the farm techniques, the drought rule, the day's
// weather as it reaches the farm, the standing tasks under that weather, and
// the growth step of the daily farm tick.
//
// Invariants: reads the state, answers values; a crop's stage never falls in
// the growth step, and a ripe plot is left alone until it is harvested.

#include <cstdint>
#include <string>

#include "engine/core/Value.h"
#include "ui/gameplay/farm/FarmCatalog.h"
#include "ui/gameplay/farm/FarmSection.h"

namespace tv {

class FarmGrowth {
 public:
  static constexpr const char* DEFAULT_CROP_NAME = "作物";

  FarmGrowth(const FarmCatalog& catalog, const FarmSection& section);

  // --- Stages and icons -----------------------------------------------------------
  /// The stage text entry of a crop at day `day` (null without stage texts).
  Value stage_entry(const Value& crop, int64_t day) const;
  std::string stage_name(const Value& crop, int64_t day) const;
  std::string stage_progress(const Value& crop, int64_t day) const;
  /// "seed", "harvest", anything else the growing art.
  std::string crop_icon(const Value& crop, const std::string& phase) const;
  /// "（还需N日）": the days a growing crop still needs, after its progress line.
  static std::string remaining_note(int64_t days);

  // --- Techniques and weather --------------------------------------------------------
  /// The farm technique effects by effect key.
  Value tech_effects(const Value& state, const Value& farm) const;
  /// Growth days under the farm techniques, at least 1.
  int64_t effective_growth_days(const Value& crop, const Value& state) const;
  /// The weather's farm effect from the configured table (the built-in one when none).
  Value farm_effect_for_weather(const std::string& weather_key) const;
  /// The day's weather farm effect with the farm's additions.
  Value weather_effect(const Value& state, const Value& tech_effects) const;
  /// Whether the day's drought holds the plot back; `dry_days` -1 reads the plot's own count.
  bool drought_blocks(const Value& state, const Value& farm, const Value& plot, const Value& crop,
                      int64_t dry_days) const;
  /// The stored tasks as the day's weather shows them (copies; the stored ones stay).
  Value tasks_with_weather(const Value& tasks, const Value& weather_effect) const;

  // --- The daily growth step -------------------------------------------------------------
  /// One night of growth for every growing plot of `farm` (normalised):
  /// {plot_updates, ripening_line}, the line "" when nothing ripened.
  Value night(const Value& state, const Value& farm) const;

 private:
  const FarmCatalog& _catalog;
  const FarmSection& _section;
  Value _weather_effects;  // configured weather table; empty: the built-in one
};

}  // namespace tv
