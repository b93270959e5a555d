#pragma once
// FarmReadModel: `farm_overview`, everything a screen reads of the farm — the
// active holding's plots, the holding rows, the tool bar and action cards of
// the selected plot, the tasks and the growth log under the day's weather,
// the village gossip, the irrigation water and the labour entry.
//
// Invariants: reads the state only and holds nothing between calls; the
// weather and technique lines it adds to the log are shown, never stored.

#include <cstdint>

#include "engine/core/Value.h"
#include "ui/gameplay/farm/FarmCatalog.h"
#include "ui/gameplay/farm/FarmDew.h"
#include "ui/gameplay/farm/FarmGrowth.h"
#include "ui/gameplay/farm/FarmHarvest.h"
#include "ui/gameplay/farm/FarmHoldings.h"
#include "ui/gameplay/farm/FarmSection.h"
#include "ui/gameplay/farm/FarmTools.h"

namespace tv {

class FarmReadModel {
 public:
  FarmReadModel(const FarmCatalog& catalog, const FarmSection& section, const FarmGrowth& growth,
                const FarmHoldings& holdings, const FarmTools& tools, const FarmHarvest& harvest,
                const FarmDew& dew);

  /// `farm_overview`.
  Value build(const Value& state) const;

 private:
  /// The tool bar of the selected plot: sowing and a close look on a plot that
  /// takes a seed, else the base tools and the plot's own last row.
  Value _tool_bar(const Value& state, const Value& farm, int64_t water_cost, const Value& supply) const;

  const FarmCatalog& _catalog;
  const FarmSection& _section;
  const FarmGrowth& _growth;
  const FarmHoldings& _holdings;
  const FarmTools& _tools;
  const FarmHarvest& _harvest;
  const FarmDew& _dew;
};

}  // namespace tv
