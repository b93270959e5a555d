#pragma once
// SceneLayerController: holds the hub's three scene layers as children and
// keeps exactly one of them visible. A child belongs to the layer named by
// its node name in lower snake case without "_scene_layer"
// (ManorSceneLayer -> "manor"); a child that names no layer stays hidden.
//
// Invariants: the layers are "home", "manor", "world" in this order; any other
// id means "home"; show_layer emits layer_changed when asked to, also for the
// layer already shown.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Signal.h"
#include "engine/gfx/Control.h"

namespace tv::ui {

class SceneLayerController : public gfx::Control {
 public:
  static const std::vector<std::string>& LAYERS();
  /// The id itself when it is one of the three layers, else "home".
  static std::string normalize_layer(std::string_view layer_id);
  static int index_of(std::string_view layer_id);
  /// "HomeSceneLayer" -> "home"; "Foo" -> "foo".
  static std::string layer_of_node_name(std::string_view node_name);

  explicit SceneLayerController(std::string name = "SceneLayerController");

  void show_layer(std::string_view layer_id, bool emit_change = true);
  /// The layer `delta` places away, clamped to the ends, with the signal.
  void shift_layer(int delta);
  int layer_index() const { return index_of(current_layer_); }
  const std::string& current_layer() const { return current_layer_; }
  /// The child control of a layer, or nullptr.
  gfx::Control* layer_node(std::string_view layer_id) const;

  Signal<const std::string&> layer_changed;

 protected:
  void _ready() override;

 private:
  std::string current_layer_ = "home";
};

}  // namespace tv::ui
