#pragma once
// FarmDew: the two helps that shorten farm work — a drop of suihua dew, which
// pushes one crop on by a third of its growth, and the rewarded stay of
// village farm hands, who water the thirsty plots and compost the leanest one
// each morning for a ten-day beat, taking stores but no strength or time.
//
// Invariants:
//  - Dew touches neither water nor fertility and passes no time; its push
//    stays on the plot, so the daily tick keeps counting it.
//  - A labour round is granted only for a transaction id the reward check
//    confirms and that was not used before; without a check every round is
//    refused. A refused id is not recorded.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Value.h"
#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/farm/FarmCatalog.h"
#include "ui/gameplay/farm/FarmGrowth.h"
#include "ui/gameplay/farm/FarmSection.h"
#include "ui/gameplay/farm/FarmTools.h"

namespace tv {

class FarmDew {
 public:
  static constexpr int64_t LABOR_STAY_DAYS = 10;
  static constexpr int64_t MAX_PROCESSED_TRANSACTIONS = 20;

  /// Answers whether the ad service recorded this (trimmed) transaction as
  /// completed and not yet consumed.
  using RewardCheckFn = std::function<bool(const std::string& transaction_id)>;

  FarmDew(const FarmCatalog& catalog, const FarmSection& section, const FarmGrowth& growth,
          const FarmTools& tools);

  void set_reward_check(RewardCheckFn check) { _reward_check = std::move(check); }

  /// One third of the growth days, rounded, at least 1.
  static int64_t suihua_step(int64_t growth_days);

  // --- Suihua dew -------------------------------------------------------------------------
  kit::Verdict check_dew(const Value& state, const Value& command) const;
  Value offer_dew(const Value& state, const Value& command) const;
  Value build_dew(const Value& state, const Value& command) const;

  // --- Rewarded labour ---------------------------------------------------------------------
  /// Month mode and today within the stay.
  bool stay_active(const Value& state) const;
  /// The hands already worked today.
  bool worked_today(const Value& state) const;
  /// {water_plot_ids, water_item_id, water_cost_each, manure_plot_id, inventory_cost, work_count}.
  Value labor_round_plan(const Value& state) const;
  /// {plot_updates, inventory_change, task_updates, watered, manured}.
  Value labor_round_effects(const Value& state) const;
  kit::Verdict check_labor(const Value& state, const Value& command) const;
  Value offer_labor(const Value& state) const;
  Value build_labor(const Value& state, const Value& command) const;
  /// The read model's `labor_ad`: {available, claimed_today, stay_active, hint}.
  Value labor_ad_view(const Value& state, const Value& farm) const;

 private:
  const Value* _dew_plot(const Value& farm, const Value& command) const;

  const FarmCatalog& _catalog;
  const FarmSection& _section;
  const FarmGrowth& _growth;
  const FarmTools& _tools;
  RewardCheckFn _reward_check;
};

}  // namespace tv
