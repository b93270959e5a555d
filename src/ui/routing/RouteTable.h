#pragma once
// RouteTable: every route the game names, the layout path of its screen, and
// the route lists the router decides by. Static data, no state.
//
// A route's screen is built from its layout path through the engine's
// LayoutRegistry; a route whose screen is not registered yet still belongs to
// the table (the router shows the error card for it, never a crash).

#include <string>
#include <string_view>
#include <vector>

#include "ui/components/common/IAppRouter.h"

namespace tv::ui {

class RouteTable {
 public:
  RouteTable() = delete;

  struct Route {
    const char* name;
    const char* scene_path;
  };

  /// The 29 routes in table order.
  static const std::vector<Route>& SCREENS();
  /// The layout path of a route; "" for a name not in the table.
  static std::string scene_path(std::string_view route);
  static bool has_route(std::string_view route);
  /// The route names in table order.
  static std::vector<std::string> route_names();

  static const std::vector<std::string>& FULLSCREEN_ROUTES();
  static const std::vector<std::string>& FULLSCREEN_ROUTE_OVERRIDES();
  static const std::vector<std::string>& MAIN_TAB_ROUTES();
  static const std::vector<std::string>& CACHED_ROUTES();
  static const std::vector<std::string>& PREWARM_ROUTES();
  static const std::vector<std::string>& CINEMATIC_TRANSITION_ROUTES();

  /// The world-hub layer an older route stands for ("" when it is none of them).
  static std::string legacy_world_hub_layer(std::string_view route);
  /// The node inside the screen that the weather art is clipped to ("" for none).
  static std::string weather_scene_target_path(std::string_view route);

  static bool is_fullscreen_route(std::string_view route);
  static bool is_cached_route(std::string_view route);
  static bool is_cinematic_transition_route(std::string_view route);
  /// The routes on which the day-crossing animation stays away.
  static bool is_day_cross_inactive_route(std::string_view route);
  /// Targets that the ending redirect leaves alone.
  static bool is_ending_exempt_target(std::string_view route);
  /// Shown routes on which no ending is queued or flushed (the empty route too).
  static bool is_terminal_quiet_route(std::string_view route);
  /// Leaving these also runs the covering transition.
  static bool is_transition_on_leave_route(std::string_view route);
  /// Every route but the empty one and the main menu.
  static bool is_gameplay_route(std::string_view route);
  static bool is_main_gameplay_route(std::string_view route);
  /// Routes on which the router's own page back button stays away.
  static bool hides_page_back_button(std::string_view route);

  static constexpr const char* GAMEPLAY_ROOT_ROUTE = IAppRouter::GAMEPLAY_ROOT_ROUTE;
  static constexpr const char* MAIN_MENU = "main_menu";
  static constexpr const char* PAGE_BACKGROUND = "assets/images/transparent/29_v3ui/UI_bg.png";
  static constexpr const char* TECH_PAGE_BACKGROUND =
      "assets/images/transparent/35_tech_v3/backgrounds/tech_page_bg.png";
};

}  // namespace tv::ui
