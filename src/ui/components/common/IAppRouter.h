#pragma once
// IAppRouter: what the kit's widgets ask of the app's router, the node named
// "AppRouter" in the scene tree. Widgets find it with find() and do without
// it when it is absent (a gallery, a test, a screen shown on its own).

#include <string>
#include <string_view>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"

namespace tv {
class GameDataCenter;
class Node;
}  // namespace tv
namespace tv::gfx {
class Control;
}

namespace tv::ui {

class IAppRouter {
 public:
  static constexpr const char* NODE_NAME = "AppRouter";
  /// The route every game comes home to (the route table's root), named here so that what runs beside the
  /// router (the guide that starts there) needs nothing of routing.
  static constexpr const char* GAMEPLAY_ROOT_ROUTE = "world_hub";

  /// The router in the tree of `from` (searched by name from the tree's root), or nullptr.
  static IAppRouter* find(const Node* from);

  virtual ~IAppRouter() = default;

  /// Opens a route; `add_to_history` keeps the way back.
  virtual void navigate_to(const std::string& route, const Value& params, bool add_to_history) = 0;
  /// Opens the settings popup; false when this router offers none.
  virtual bool open_settings() { return false; }
  /// The router's floating back button over the world hub (nullptr when it has none).
  virtual gfx::Control* world_hub_back_button() const { return nullptr; }
  /// The route on screen ("" before the first).
  virtual std::string current_screen_name() const { return {}; }
  /// The screen on show (nullptr before the first) and the game it plays.
  virtual gfx::Control* current_screen() const { return nullptr; }
  virtual GameDataCenter* game_data_center() const { return nullptr; }
  /// Raised with the route's name each time a route is entered (nullptr when this router has none).
  virtual Signal<const std::string&>* route_changed_signal() { return nullptr; }
  /// Whether the floating back button will show on `route`.
  virtual bool should_show_world_hub_back_button(std::string_view route) const {
    (void)route;
    return false;
  }
};

}  // namespace tv::ui
