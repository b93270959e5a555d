/*
 * Fills the factory table that RewardedAdWiring reads when a screen first asks for a family's
 * reward. Each entry wraps a domain's own coordinator in DomainRewardCoordinator, so the wiring
 * handles them through the one RewardCoordinator interface. No coordinator is built here: a stored
 * factory runs only when wire_screen finds that family's slot empty.
 */
#include "ui/routing/RewardCoordinatorFactories.h"

#include "ui/ads/RewardedFarmLaborCoordinator.h"
#include "ui/ads/RewardedHuntingCoordinator.h"
#include "ui/ads/RewardedRosterCoordinator.h"
#include "ui/ads/RewardedWorkshopCoordinator.h"
#include "ui/ads/RewardedXinhuoCoordinator.h"
#include "ui/routing/DomainRewardCoordinator.h"
#include "ui/routing/RewardedAdWiring.h"

namespace tv::ui {

// A repeated call stores the same factories in the same slots and leaves coordinators already made
// as they are.
void RewardCoordinatorFactories::register_all() {
  RewardedAdWiring::register_factory(RewardFamily::Xinhuo,
                                     DomainRewardCoordinator<RewardedXinhuoCoordinator>::factory());
  RewardedAdWiring::register_factory(RewardFamily::Hunting,
                                     DomainRewardCoordinator<RewardedHuntingCoordinator>::factory());
  RewardedAdWiring::register_factory(RewardFamily::Roster,
                                     DomainRewardCoordinator<RewardedRosterCoordinator>::factory());
  RewardedAdWiring::register_factory(RewardFamily::Workshop,
                                     DomainRewardCoordinator<RewardedWorkshopCoordinator>::factory());
  RewardedAdWiring::register_factory(RewardFamily::FarmLabor,
                                     DomainRewardCoordinator<RewardedFarmLaborCoordinator>::factory());
}

}  // namespace tv::ui
