/*
 * Shows one scene layer by matching each child's node name against the current layer id.
 * show_layer is the single place that changes the id and the visibility; _ready calls it silently
 * to apply the starting layer, and shift_layer calls it with a neighbour in the LAYERS order.
 */
#include "ui/components/world_hub/SceneLayerController.h"

#include <algorithm>
#include <cctype>

namespace tv::ui {

const std::vector<std::string>& SceneLayerController::LAYERS() {
  static const std::vector<std::string> layers{"home", "manor", "world"};
  return layers;
}

std::string SceneLayerController::normalize_layer(std::string_view layer_id) {
  for (const std::string& layer : LAYERS())
    if (layer == layer_id) return layer;
  return "home";
}

int SceneLayerController::index_of(std::string_view layer_id) {
  const std::string layer = normalize_layer(layer_id);
  const auto& all = LAYERS();
  // Normalizing first means the search always hits: an unknown id gives 0, the index of "home".
  return int(std::find(all.begin(), all.end(), layer) - all.begin());
}

std::string SceneLayerController::layer_of_node_name(std::string_view node_name) {
  std::string snake;
  for (size_t i = 0; i < node_name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(node_name[i]);
    if (std::isupper(c)) {
      // The underscore check avoids doubling one already in the name: "Manor_SceneLayer" and
      // "ManorSceneLayer" both become "manor_scene_layer", then "manor".
      if (i > 0 && node_name[i - 1] != '_') snake.push_back('_');
      snake.push_back(char(std::tolower(c)));
    } else {
      snake.push_back(char(c));
    }
  }
  constexpr std::string_view suffix = "_scene_layer";
  if (snake.size() >= suffix.size() &&
      snake.compare(snake.size() - suffix.size(), suffix.size(), suffix) == 0)
    snake.erase(snake.size() - suffix.size());
  return snake;
}

SceneLayerController::SceneLayerController(std::string name) : gfx::Control(std::move(name)) {
  set_mouse_filter(gfx::MouseFilter::Ignore);
}

void SceneLayerController::_ready() { show_layer(current_layer_, false); }

void SceneLayerController::show_layer(std::string_view layer_id, bool emit_change) {
  current_layer_ = normalize_layer(layer_id);
  for (Node* child : get_children()) {
    auto* c = dynamic_cast<gfx::Control*>(child);
    if (c == nullptr) continue;
    c->set_visible(layer_of_node_name(c->name()) == current_layer_);
  }
  if (emit_change) layer_changed.emit(current_layer_);
}

void SceneLayerController::shift_layer(int delta) {
  // One step on from "world" is 2 + 1, clamped to 2, so "world" is shown again and the signal
  // still goes out.
  const int target = std::clamp(layer_index() + delta, 0, int(LAYERS().size()) - 1);
  show_layer(LAYERS()[size_t(target)], true);
}

gfx::Control* SceneLayerController::layer_node(std::string_view layer_id) const {
  for (Node* child : get_children()) {
    auto* c = dynamic_cast<gfx::Control*>(child);
    // The id is compared as given, without normalizing, so an unknown id does not fall back to
    // "home".
    if (c != nullptr && layer_of_node_name(c->name()) == layer_id) return c;
  }
  return nullptr;
}

}  // namespace tv::ui
