/*
 * Hands the base class the xinhuo kind and command pairs; the refill comes first, so kind() and
 * command_type() return it.
 */
#include "ui/ads/RewardedXinhuoCoordinator.h"

#include <utility>

namespace tv {

RewardedXinhuoCoordinator::RewardedXinhuoCoordinator(AdService* ad_service, GameDataCenter* game_data_center,
                                                     SaveFn save)
    : RewardedRefreshCoordinator(KindCommands{{KIND_REFILL, COMMAND_REFILL}, {KIND_RELIEF, COMMAND_RELIEF}},
                                 ad_service, game_data_center, std::move(save)) {}

}  // namespace tv
