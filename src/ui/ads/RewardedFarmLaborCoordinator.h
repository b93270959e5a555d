#pragma once
// RewardedFarmLaborCoordinator: the rewarded farm-labour hire (village hands
// stay on the farm for a ten-day beat): kind "farm_labor", command
// "farm.rewarded_labor_round". All behaviour is RewardedRefreshCoordinator's.

#include "ui/ads/RewardedRefreshCoordinator.h"

namespace tv {

class RewardedFarmLaborCoordinator : public RewardedRefreshCoordinator {
 public:
  static constexpr const char* KIND = "farm_labor";
  static constexpr const char* COMMAND_TYPE = "farm.rewarded_labor_round";

  explicit RewardedFarmLaborCoordinator(AdService* ad_service = nullptr,
                                        GameDataCenter* game_data_center = nullptr, SaveFn save = {});
};

}  // namespace tv
