/*
 * Passes its fixed kind and command to the base constructor; with a null service or hub, requests
 * answer "unavailable".
 */
#include "ui/ads/RewardedFarmLaborCoordinator.h"

#include <utility>

namespace tv {

RewardedFarmLaborCoordinator::RewardedFarmLaborCoordinator(AdService* ad_service,
                                                           GameDataCenter* game_data_center, SaveFn save)
    : RewardedRefreshCoordinator(KIND, COMMAND_TYPE, ad_service, game_data_center, std::move(save)) {}

}  // namespace tv
