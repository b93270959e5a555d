/*
 * Carries requests from story screens to the router or the toast layer, which are looked up
 * through the calling node each time, so no pointer is kept between calls. Route changes asked for
 * through navigate wait for the end of the frame, while back and restart go to the app's router at
 * once. A bool result says whether a router took the request, not whether the new screen opened.
 */
#include "ui/screens/story/RouteRequest.h"

#include "engine/core/Log.h"
#include "engine/core/SceneTree.h"
#include "ui/components/common/IAppRouter.h"
#include "ui/components/feedback/GlobalToastLayer.h"
#include "ui/routing/AppRouter.h"

namespace tv::ui {

bool RouteRequest::navigate(const Node* from, const std::string& route, const Value& params,
                            bool save_history) {
  // Checked now because the deferred call below has no way to report back to the caller.
  if (AppRouter::find(from) == nullptr && IAppRouter::find(from) == nullptr) return false;
  // At the end of the frame: a request made while the tree is walked (a timer, a
  // film's end) must not swap screens under the walk.
  SceneTree* tree = from->get_tree();
  // The lambda runs after this method has returned, so it holds copies of the route and parameters
  // and leaves out `from`, which may be gone by then.
  tree->call_deferred([tree, route, params, save_history] {
    Node* root = tree->root();
    if (auto* router = dynamic_cast<AppRouter*>(root->find_child(AppRouter::NODE_NAME, true))) {
      router->navigate_to(route, params, save_history);
    } else if (auto* other = dynamic_cast<IAppRouter*>(root->find_child(IAppRouter::NODE_NAME, true))) {
      other->navigate_to(route, params, save_history);
    }
  });
  return true;
}

bool RouteRequest::go_back_or_default(const Node* from, const std::string& default_route) {
  if (AppRouter* router = AppRouter::find(from)) {
    router->go_back_or_default(default_route);
    return true;
  }
  // Without the app's router there is no history to go back through, so the default route is
  // opened with empty parameters.
  return navigate(from, default_route, Value::object(), false);
}

bool RouteRequest::restart_game(const Node* from) {
  AppRouter* router = AppRouter::find(from);
  if (router == nullptr) return false;
  router->restart_game();
  return true;
}

void RouteRequest::toast(const Node* from, std::string_view text, std::string_view severity) {
  GlobalToastLayer* layer = from != nullptr && from->get_tree() != nullptr
                                ? GlobalToastLayer::find_in_tree(from->get_tree()->root())
                                : nullptr;
  if (layer == nullptr) {
    log::warning(std::string(text));
    return;
  }
  layer->show_message(text, severity);
}

void RouteRequest::titled_toast(const Node* from, std::string_view title, std::string_view body,
                                std::string_view severity) {
  GlobalToastLayer* layer = from != nullptr && from->get_tree() != nullptr
                                ? GlobalToastLayer::find_in_tree(from->get_tree()->root())
                                : nullptr;
  if (layer == nullptr) {
    log::warning(std::string(title) + "：" + std::string(body));
    return;
  }
  layer->show_titled_message(title, body, severity);
}

}  // namespace tv::ui
