#pragma once
// RewardedWorkshopCoordinator: the workshop's two rewarded videos — the
// hour-long extra queue slot ("workshop_queue_slot", command
// "workshop.rewarded_add_queue_slot") and the instant, certain completion of
// the first active batch ("workshop_complete", command
// "workshop.rewarded_complete"). All behaviour is RewardedRefreshCoordinator's.

#include "ui/ads/RewardedRefreshCoordinator.h"

namespace tv {

class RewardedWorkshopCoordinator : public RewardedRefreshCoordinator {
 public:
  static constexpr const char* KIND_QUEUE_SLOT = "workshop_queue_slot";
  static constexpr const char* KIND_COMPLETE = "workshop_complete";
  static constexpr const char* COMMAND_QUEUE_SLOT = "workshop.rewarded_add_queue_slot";
  static constexpr const char* COMMAND_COMPLETE = "workshop.rewarded_complete";

  explicit RewardedWorkshopCoordinator(AdService* ad_service = nullptr,
                                       GameDataCenter* game_data_center = nullptr, SaveFn save = {});
};

}  // namespace tv
