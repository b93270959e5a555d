/*
 * Answers the router's questions about a route name from fixed tables and name lists. SCREENS ties
 * names to layout paths and is the basis of scene_path, has_route and route_names; the other lists
 * and predicates compare names on their own and do not consult it. A route added to SCREENS
 * therefore gets no special treatment until it is also added to the lists that should cover it.
 * Matching is exact and case-sensitive throughout.
 */
#include "ui/routing/RouteTable.h"

#include <algorithm>

namespace tv::ui {
namespace {

bool contains(const std::vector<std::string>& list, std::string_view route) {
  return std::find(list.begin(), list.end(), route) != list.end();
}

// Takes the names as a braced list of views, so the predicates below compare without building
// strings.
bool one_of(std::string_view route, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), route) != names.end();
}

}  // namespace

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. Names must be unique, because scene_path returns the first match.
const std::vector<RouteTable::Route>& RouteTable::SCREENS() {
  static const std::vector<Route> table{
      {"main_menu", "ui/screens/menu/MainMenuScreen"},
      {"headphone_hint", "ui/screens/story/HeadphoneHintScreen"},
      {"world_hub", "ui/screens/world_hub/WorldHubScreen"},
      {"village_overview", "ui/screens/village/VillageOverviewScreen"},
      {"village_build", "ui/screens/village/VillageBuildScreen"},
      {"story_cinematic", "ui/screens/story/StoryCinematicScreen"},
      {"farm_field", "ui/screens/farm/FarmScreen"},
      {"tech_tree", "ui/screens/tech/TechTreeScreen"},
      {"quest_journal", "ui/screens/quest/QuestJournalScreen"},
      {"household_ledger", "ui/screens/ledger/HouseholdLedgerScreen"},
      {"tea_house", "ui/screens/tea/TeaHouseScreen"},
      {"market", "ui/screens/market/MarketOverviewScreen"},
      {"grain_market", "ui/screens/market/GrainMarketScreen"},
      {"general_store", "ui/screens/market/GeneralStoreScreen"},
      {"trade_orders", "ui/screens/market/TradeOrdersScreen"},
      {"pawn_shop", "ui/screens/market/PawnShopScreen"},
      {"role_book", "ui/screens/squad/SquadScreen"},
      {"squad_formation", "ui/screens/squad/SquadFormationScreen"},
      {"inventory", "ui/screens/storage/StorageScreen"},
      {"cooking", "ui/screens/cooking/CookingScreen"},
      {"hunting", "ui/screens/hunting/HuntingScreen"},
      {"wasteland_map", "ui/screens/map/WastelandMapScreen"},
      {"explore_location", "ui/screens/map/ExploreLocationScreen"},
      {"workshop", "ui/screens/workshop/WorkshopScreen"},
      {"defense_event", "ui/screens/defense/DefenseScreen"},
      {"period_council", "ui/screens/period/PeriodCouncilScreen"},
      {"venture_detail", "ui/screens/venture/VentureDetailScreen"},
      {"bad_ending_video", "ui/screens/ending/BadEndingVideoScreen"},
      {"chapter_ending", "ui/screens/ending/EndingScreen"},
      {"account_gate", "ui/screens/platform/AccountPageScreen"},
  };
  return table;
}

std::string RouteTable::scene_path(std::string_view route) {
  for (const Route& r : SCREENS())
    if (route == r.name) return r.scene_path;
  return {};
}

// Presence is judged by a non-empty path, so an entry with an empty path would count as missing.
bool RouteTable::has_route(std::string_view route) { return !scene_path(route).empty(); }

std::vector<std::string> RouteTable::route_names() {
  std::vector<std::string> names;
  for (const Route& r : SCREENS()) names.emplace_back(r.name);
  return names;
}

// Half of the fullscreen rule: is_fullscreen_route accepts a name from this list or from the
// overrides below.
const std::vector<std::string>& RouteTable::FULLSCREEN_ROUTES() {
  static const std::vector<std::string> list{"main_menu",        "headphone_hint", "story_cinematic",
                                             "bad_ending_video", "chapter_ending", "world_hub"};
  return list;
}

const std::vector<std::string>& RouteTable::FULLSCREEN_ROUTE_OVERRIDES() {
  static const std::vector<std::string> list{
      "period_council", "venture_detail", "explore_location", "cooking",      "hunting",       "market",
      "grain_market",   "general_store",  "trade_orders",     "pawn_shop",    "village_build", "workshop",
      "tech_tree",      "role_book",      "squad_formation",  "wasteland_map"};
  return list;
}

// These tabs are all in CACHED_ROUTES as well; keep the two in step when a tab changes.
const std::vector<std::string>& RouteTable::MAIN_TAB_ROUTES() {
  static const std::vector<std::string> list{"world_hub", "role_book", "market", "inventory"};
  return list;
}

const std::vector<std::string>& RouteTable::CACHED_ROUTES() {
  static const std::vector<std::string> list{"world_hub",     "role_book",  "market",
                                             "inventory",     "farm_field", "hunting",
                                             "village_build", "workshop",   "wasteland_map"};
  return list;
}

// Shares the cached list itself, so a route added there is also listed for prewarming.
const std::vector<std::string>& RouteTable::PREWARM_ROUTES() { return CACHED_ROUTES(); }

// Includes main_menu but not headphone_hint, which is_day_cross_inactive_route adds to the same
// four names.
const std::vector<std::string>& RouteTable::CINEMATIC_TRANSITION_ROUTES() {
  static const std::vector<std::string> list{"main_menu", "story_cinematic", "bad_ending_video",
                                             "chapter_ending"};
  return list;
}

// "village_home" has no entry in SCREENS, so has_route is false for it although it maps to "home"
// here. The other two names are routes with screens of their own, so a caller must choose between
// the layer and the screen.
std::string RouteTable::legacy_world_hub_layer(std::string_view route) {
  if (route == "village_home") return "home";
  if (route == "village_overview") return "manor";
  if (route == "wasteland_map") return "world";
  return {};
}

// Each path spells out node names of that screen's layout, so renaming or moving a node there
// means changing the string here. The depth differs by screen: village_build has no AppShell
// level, farm_field does. A route without an entry, such as "market", gives "".
std::string RouteTable::weather_scene_target_path(std::string_view route) {
  if (route == "village_overview")
    return "AppShell/SafeAreaMargin/MainVBox/Scroll/ContentVBox/MapArea/VillageOverviewMapCard";
  if (route == "village_build") return "SafeAreaMargin/MainVBox/VillageBuildMapCard";
  if (route == "farm_field") return "AppShell/SafeAreaMargin/MainVBox/ContentVBox/FarmViewport";
  if (route == "tea_house") return "Background";
  if (route == "wasteland_map") return "WastelandMapLayout/MapRegion/WastelandMapCard";
  if (route == "defense_event") return "AppShell/SafeAreaMargin/MainVBox/Scroll/ContentVBox/DefenseSceneCard";
  return {};
}

// "cooking" is true through the overrides and "world_hub" through the first list; "inventory" is
// in neither and gives false.
bool RouteTable::is_fullscreen_route(std::string_view route) {
  return contains(FULLSCREEN_ROUTES(), route) || contains(FULLSCREEN_ROUTE_OVERRIDES(), route);
}

bool RouteTable::is_cached_route(std::string_view route) { return contains(CACHED_ROUTES(), route); }

bool RouteTable::is_cinematic_transition_route(std::string_view route) {
  return contains(CINEMATIC_TRANSITION_ROUTES(), route);
}

bool RouteTable::is_day_cross_inactive_route(std::string_view route) {
  return one_of(route,
                {"main_menu", "headphone_hint", "story_cinematic", "bad_ending_video", "chapter_ending"});
}

// story_cinematic is not exempt, although it counts as a cinematic route.
bool RouteTable::is_ending_exempt_target(std::string_view route) {
  return one_of(route, {"main_menu", "bad_ending_video", "chapter_ending"});
}

// The names of is_ending_exempt_target plus the empty route, which stands for no screen shown yet.
// The two differ in what they are asked about: this one the shown route, the other the target.
bool RouteTable::is_terminal_quiet_route(std::string_view route) {
  return one_of(route, {"", "main_menu", "bad_ending_video", "chapter_ending"});
}

// Narrower than the cinematic list: main_menu and bad_ending_video are covered there but not here.
bool RouteTable::is_transition_on_leave_route(std::string_view route) {
  return one_of(route, {"story_cinematic", "chapter_ending"});
}

// Tests only for the two excluded names, so a name missing from SCREENS also passes, as does
// story_cinematic. Check has_route first where the route must exist.
bool RouteTable::is_gameplay_route(std::string_view route) { return !route.empty() && route != MAIN_MENU; }

// Not a subset of is_gameplay_route: main_menu is true here and false there.
bool RouteTable::is_main_gameplay_route(std::string_view route) {
  return one_of(route, {"main_menu", "world_hub", "village_overview", "role_book", "market", "inventory",
                        "wasteland_map"});
}

// The empty route is listed so that no back button appears before a screen is shown. A name not
// listed, such as "cooking", gives false.
bool RouteTable::hides_page_back_button(std::string_view route) {
  return one_of(route, {"", "main_menu", "headphone_hint", "story_cinematic", "bad_ending_video", "world_hub",
                        "chapter_ending", "household_ledger", "wasteland_map"});
}

}  // namespace tv::ui
