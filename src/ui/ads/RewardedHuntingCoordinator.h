#pragma once
// RewardedHuntingCoordinator: the rewarded hunting-track refresh (the day's tracks renewed): kind
// "hunting_refresh", command "hunting.track_refresh". All behaviour is RewardedRefreshCoordinator's.

#include "ui/ads/RewardedRefreshCoordinator.h"

namespace tv {

class RewardedHuntingCoordinator : public RewardedRefreshCoordinator {
 public:
  static constexpr const char* KIND = "hunting_refresh";
  static constexpr const char* COMMAND_TYPE = "hunting.track_refresh";

  explicit RewardedHuntingCoordinator(AdService* ad_service = nullptr,
                                      GameDataCenter* game_data_center = nullptr, SaveFn save = {});
};

}  // namespace tv
