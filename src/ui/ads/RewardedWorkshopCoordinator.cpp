/*
 * Hands the base class the workshop's kind and command pairs; the queue slot comes first, so
 * kind() and command_type() return it.
 */
#include "ui/ads/RewardedWorkshopCoordinator.h"

#include <utility>

namespace tv {

RewardedWorkshopCoordinator::RewardedWorkshopCoordinator(AdService* ad_service,
                                                         GameDataCenter* game_data_center, SaveFn save)
    : RewardedRefreshCoordinator(
          KindCommands{{KIND_QUEUE_SLOT, COMMAND_QUEUE_SLOT}, {KIND_COMPLETE, COMMAND_COMPLETE}}, ad_service,
          game_data_center, std::move(save)) {}

}  // namespace tv
