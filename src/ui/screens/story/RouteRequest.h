#pragma once
// RouteRequest: how the story, journal and ending screens reach the router and
// the toast layer. The router is the node "AppRouter" of the tree (the app's,
// or a widget-level router in a gallery or a test); without one the request is
// dropped and the caller stays where it is.

#include <string>
#include <string_view>

#include "engine/core/Value.h"

namespace tv {
class Node;
}

namespace tv::ui {

class RouteRequest {
 public:
  /// Opens a route at the end of the frame; false when no router was found.
  static bool navigate(const Node* from, const std::string& route, const Value& params, bool save_history);
  /// Goes back, or to the default route with an empty history; false without the app's router.
  static bool go_back_or_default(const Node* from, const std::string& default_route);
  /// Asks the app's router to start the chapter again; false without it.
  static bool restart_game(const Node* from);
  /// A toast on the first toast layer of the tree; logged as a warning without one.
  static void toast(const Node* from, std::string_view text, std::string_view severity = "warning");
  static void titled_toast(const Node* from, std::string_view title, std::string_view body,
                           std::string_view severity = "warning");
};

}  // namespace tv::ui
