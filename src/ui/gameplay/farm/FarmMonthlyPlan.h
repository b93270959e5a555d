#pragma once
// FarmMonthlyPlan: the farm's share of a 30-day period jump — which plots
// ripen within the period, what they yield, and how every planted plot stands
// at its end — without running thirty daily ticks.
//
// Invariants: a pure computation over the state; weather, drought, watering,
// delays, dew and techniques are not considered, and a plot harvested here is
// left tilled for the next sowing.

#include <cstdint>

#include "engine/core/Value.h"
#include "ui/gameplay/farm/FarmCatalog.h"
#include "ui/gameplay/farm/FarmGrowth.h"
#include "ui/gameplay/farm/FarmHarvest.h"
#include "ui/gameplay/farm/FarmSection.h"

namespace tv {

class FarmMonthlyPlan {
 public:
  FarmMonthlyPlan(const FarmCatalog& catalog, const FarmSection& section, const FarmGrowth& growth,
                  const FarmHarvest& harvest);

  /// {grain_gain, inventory_change, farm_change, summary, harvested_count} for
  /// a period ending on `end_day`.
  Value plan(const Value& state, int64_t end_day) const;

 private:
  const FarmCatalog& _catalog;
  const FarmSection& _section;
  const FarmGrowth& _growth;
  const FarmHarvest& _harvest;
};

}  // namespace tv
