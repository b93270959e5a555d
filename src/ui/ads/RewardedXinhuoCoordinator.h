#pragma once
// RewardedXinhuoCoordinator: the two xinhuo rewards — the dew refill
// ("suihua_refill", command "xinhuo.rewarded_refill_dew") and the relief point
// ("xinhuo_relief", command "xinhuo.rewarded_relief_points"). All behaviour is
// RewardedRefreshCoordinator's; the xinhuo module refuses what is not allowed.

#include "ui/ads/RewardedRefreshCoordinator.h"

namespace tv {

class RewardedXinhuoCoordinator : public RewardedRefreshCoordinator {
 public:
  static constexpr const char* KIND_REFILL = "suihua_refill";
  static constexpr const char* KIND_RELIEF = "xinhuo_relief";
  static constexpr const char* COMMAND_REFILL = "xinhuo.rewarded_refill_dew";
  static constexpr const char* COMMAND_RELIEF = "xinhuo.rewarded_relief_points";

  explicit RewardedXinhuoCoordinator(AdService* ad_service = nullptr,
                                     GameDataCenter* game_data_center = nullptr, SaveFn save = {});
};

}  // namespace tv
