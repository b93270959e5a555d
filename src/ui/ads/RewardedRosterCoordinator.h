#pragma once
// RewardedRosterCoordinator: the rewarded guest-book refresh (the tea house's 来客簿): kind "roster_refresh",
// command "roster.rewarded_refresh_candidates". All behaviour is RewardedRefreshCoordinator's.

#include "ui/ads/RewardedRefreshCoordinator.h"

namespace tv {

class RewardedRosterCoordinator : public RewardedRefreshCoordinator {
 public:
  static constexpr const char* KIND = "roster_refresh";
  static constexpr const char* COMMAND_TYPE = "roster.rewarded_refresh_candidates";

  explicit RewardedRosterCoordinator(AdService* ad_service = nullptr,
                                     GameDataCenter* game_data_center = nullptr, SaveFn save = {});
};

}  // namespace tv
