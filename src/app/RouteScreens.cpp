/*
 * Fills the engine's shared LayoutRegistry with a way to build the game's screens, one layout path
 * at a time. Registration makes no screen: it stores a small builder function under the path, and
 * the screen object comes into being when that builder is called. The one public entry point runs
 * through a fixed list and hands each pair of screen type and path to a helper template, which
 * leaves a path alone if it is taken. A builder put in earlier therefore wins, and running the
 * list again changes nothing.
 */
#include "app/RouteScreens.h"

#include "engine/gfx/LayoutRegistry.h"
#include "ui/routing/PlatformBootGate.h"
#include "ui/screens/cooking/CookingScreen.h"
#include "ui/screens/defence/DefenseScreen.h"
#include "ui/screens/ending/BadEndingVideoScreen.h"
#include "ui/screens/ending/EndingScreen.h"
#include "ui/screens/explore/ExploreLocationScreen.h"
#include "ui/screens/explore/WastelandMapScreen.h"
#include "ui/screens/farm/FarmScreen.h"
#include "ui/screens/hunting/HuntingScreen.h"
#include "ui/screens/ledger/HouseholdLedgerScreen.h"
#include "ui/screens/market/GeneralStoreScreen.h"
#include "ui/screens/market/GrainMarketScreen.h"
#include "ui/screens/market/MarketOverviewScreen.h"
#include "ui/screens/market/PawnShopScreen.h"
#include "ui/screens/market/TradeOrdersScreen.h"
#include "ui/screens/menu/MainMenuScreen.h"
#include "ui/screens/platform/AccountPageScreen.h"
#include "ui/screens/platform/LegalTextScreen.h"
#include "ui/screens/platform/PrivacyGateScreen.h"
#include "ui/screens/quest/QuestJournalScreen.h"
#include "ui/screens/squad/SquadFormationScreen.h"
#include "ui/screens/squad/SquadScreen.h"
#include "ui/screens/storage/StorageScreen.h"
#include "ui/screens/story/HeadphoneHintScreen.h"
#include "ui/screens/story/StoryCinematicScreen.h"
#include "ui/screens/teahouse/TeaHouseScreen.h"
#include "ui/screens/tech/TechTreeScreen.h"
#include "ui/screens/venture/VentureDetailScreen.h"
#include "ui/screens/village/VillageBuildScreen.h"
#include "ui/screens/village/VillageOverviewScreen.h"
#include "ui/screens/workshop/WorkshopScreen.h"
#include "ui/screens/world_hub/PeriodCouncilScreen.h"
#include "ui/screens/world_hub/WorldHubScreen.h"

namespace tv::ui {
namespace {

// T must be a complete type with a default constructor, which is why the header of each listed
// screen is included above. The lambda captures nothing, so a builder can be called repeatedly and
// gives a fresh T, owned by the caller, each time.
template <class T>
void add_once(const char* path) {
  gfx::LayoutRegistry& registry = gfx::LayoutRegistry::shared();
  if (!registry.has(path)) registry.add(path, [] { return std::make_unique<T>(); });
}

}  // namespace

void RouteScreens::register_all() {
  add_once<MainMenuScreen>(MainMenuScreen::LAYOUT_PATH);
  add_once<DefenseScreen>(DefenseScreen::LAYOUT_PATH);
  add_once<VentureDetailScreen>(VentureDetailScreen::LAYOUT_PATH);
  add_once<TeaHouseScreen>(TeaHouseScreen::LAYOUT_PATH);
  add_once<HouseholdLedgerScreen>(HouseholdLedgerScreen::LAYOUT_PATH);
  add_once<FarmScreen>(FarmScreen::LAYOUT_PATH);
  add_once<HeadphoneHintScreen>(HeadphoneHintScreen::LAYOUT_PATH);
  add_once<StoryCinematicScreen>(StoryCinematicScreen::LAYOUT_PATH);
  add_once<BadEndingVideoScreen>(BadEndingVideoScreen::LAYOUT_PATH);
  add_once<EndingScreen>(EndingScreen::LAYOUT_PATH);
  add_once<QuestJournalScreen>(QuestJournalScreen::LAYOUT_PATH);
  add_once<WorldHubScreen>(WorldHubScreen::LAYOUT_PATH);
  add_once<VillageBuildScreen>(VillageBuildScreen::LAYOUT_PATH);
  add_once<VillageOverviewScreen>(VillageOverviewScreen::LAYOUT_PATH);
  add_once<PeriodCouncilScreen>(PeriodCouncilScreen::LAYOUT_PATH);
  add_once<StorageScreen>(StorageScreen::LAYOUT_PATH);
  add_once<CookingScreen>(CookingScreen::LAYOUT_PATH);
  add_once<WorkshopScreen>(WorkshopScreen::LAYOUT_PATH);
  add_once<TechTreeScreen>(TechTreeScreen::LAYOUT_PATH);
  add_once<SquadFormationScreen>(SquadFormationScreen::LAYOUT_PATH);
  add_once<SquadScreen>(SquadScreen::LAYOUT_PATH);
  add_once<WastelandMapScreen>(WastelandMapScreen::LAYOUT_PATH);
  add_once<ExploreLocationScreen>(ExploreLocationScreen::LAYOUT_PATH);
  add_once<HuntingScreen>(HuntingScreen::LAYOUT_PATH);
  // The five market screens call their constant PATH instead of LAYOUT_PATH; it is used as the
  // registry key in just the same way.
  add_once<MarketOverviewScreen>(MarketOverviewScreen::PATH);
  add_once<GrainMarketScreen>(GrainMarketScreen::PATH);
  add_once<GeneralStoreScreen>(GeneralStoreScreen::PATH);
  add_once<TradeOrdersScreen>(TradeOrdersScreen::PATH);
  add_once<PawnShopScreen>(PawnShopScreen::PATH);
  // The boot gate's consent and legal pages, and the account page.
  add_once<PrivacyGateScreen>(PlatformBootGate::PRIVACY_SCREEN_PATH);
  // Like the consent page above, this key is taken from PlatformBootGate and not from the screen
  // class, so a path changed in the gate carries over here.
  add_once<LegalTextScreen>(PlatformBootGate::LEGAL_SCREEN_PATH);
  add_once<AccountPageScreen>(AccountPageScreen::LAYOUT_PATH);
}

}  // namespace tv::ui
