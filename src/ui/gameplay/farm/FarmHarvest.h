#pragma once
// FarmHarvest: the crop cycle on one plot — pointing the farm at a plot,
// planting a seed into the selected plot, and lifting a ripe crop into the
// stores, with the yield, the fertility a harvest takes, the one-time first
// sweet-potato harvest, and the plant and harvest action rows of the read model.
//
// Invariants: planting and harvest test no energy (the hub keeps it from
// going below 0); the first story harvest happens once, after which every
// sweet potato follows the yield formula.

#include <cstdint>
#include <string>

#include "engine/core/Value.h"
#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/farm/FarmCatalog.h"
#include "ui/gameplay/farm/FarmGrowth.h"
#include "ui/gameplay/farm/FarmHoldings.h"
#include "ui/gameplay/farm/FarmSection.h"

namespace tv {

class FarmHarvest {
 public:
  static constexpr int64_t PLANT_ENERGY = 2;
  static constexpr int64_t PLANT_SEEDS = 1;
  static constexpr int64_t PLANT_SHICHEN = 1;
  static constexpr int64_t HARVEST_ENERGY = 3;
  static constexpr int64_t HARVEST_SHICHEN = 2;
  static constexpr const char* FIRST_HARVEST_FLAG = "first_sweet_potato_story_harvest_settled";

  FarmHarvest(const FarmCatalog& catalog, const FarmSection& section, const FarmGrowth& growth,
              const FarmHoldings& holdings);

  // --- Rules ------------------------------------------------------------------------------
  /// Whether the crop may go into the plot now.
  bool can_plant(const Value& state, const Value* plot, const Value* crop) const;
  /// Whether any crop may (without copying the crops that may).
  bool any_plantable(const Value& state, const Value* plot) const;
  /// The whole-number yield of a ripe plot.
  int64_t harvest_yield(const Value& state, const Value& plot, const Value& crop,
                        bool with_manager = true) const;
  /// The same, with the farm section already brought to form (`FarmSection::of`).
  int64_t harvest_yield_in(const Value& state, const Value& farm, const Value& plot, const Value& crop,
                           bool with_manager) const;
  /// The fertility the harvest takes (negative when the crop gives back more).
  int64_t fertility_loss(const Value& state, const Value& farm, const Value& plot, const Value& crop) const;

  // --- Action rows --------------------------------------------------------------------------
  /// A harvest card for each ripe plot of `plots`, in order.
  Value harvest_actions(const Value& plots) const;
  /// The selected plot's cards: its harvest when ripe, else a planting card per plantable crop.
  Value actions_for_selected(const Value& state, const Value& farm, int64_t selected_plot_id) const;

  // --- Commands -----------------------------------------------------------------------------
  kit::Verdict check_select(const Value& state, const Value& command) const;
  /// The plot preview shows its texts whether or not it is refused.
  Value preview_select(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value build_select(const Value& state, const Value& command) const;
  kit::Verdict check_plant(const Value& state, const Value& command) const;
  Value offer_plant(const Value& command) const;
  Value build_plant(const Value& state, const Value& command) const;
  /// `farm`: the normalised section, so a batch of previews normalises once.
  kit::Verdict check_harvest_in(const Value& farm, const Value& command) const;
  Value offer_harvest_in(const Value& farm, const Value& command) const;
  Value build_harvest(const Value& state, const Value& command) const;

 private:
  Value _plant_plot_update(const Value& crop, int64_t day, const Value& source_plot) const;
  Value _plant_action(const Value& crop) const;
  Value _harvest_action(const Value& plot, const std::string& id) const;

  const FarmCatalog& _catalog;
  const FarmSection& _section;
  const FarmGrowth& _growth;
  const FarmHoldings& _holdings;
};

}  // namespace tv
