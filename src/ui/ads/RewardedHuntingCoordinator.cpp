/*
 * Fixes one kind and command for the shared base and moves the save callback on; an empty callback
 * skips saving.
 */
#include "ui/ads/RewardedHuntingCoordinator.h"

#include <utility>

namespace tv {

RewardedHuntingCoordinator::RewardedHuntingCoordinator(AdService* ad_service,
                                                       GameDataCenter* game_data_center, SaveFn save)
    : RewardedRefreshCoordinator(KIND, COMMAND_TYPE, ad_service, game_data_center, std::move(save)) {}

}  // namespace tv
