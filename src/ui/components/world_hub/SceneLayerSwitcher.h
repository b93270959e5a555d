#pragma once
// SceneLayerSwitcher: the panel of three large picture buttons under the hub
// scene, one per layer, with the swipe hint. A tap on a button or a
// horizontal swipe across the panel asks for a layer; the owner marks the
// active one (select_layer), the switcher never moves its mark by itself.
//
// Invariants:
//  - Only the press and the release position decide a swipe; a swipe of at
//    least SWIPE_THRESHOLD asks for the neighbour of the marked layer,
//    clamped, and only when that differs from it.
//  - One pointer at a time: a second finger, or a mouse press during a touch,
//    is ignored until the first is released.
//  - The buttons make no press sound of their own (the owner plays the switch).
// Nodes by name: HomeButton, ManorButton, WorldButton, HintLabel, ArrowLeft,
// ArrowRight; per button LayerImage, LayerVeil, LayerTitle, LayerBorder.

#include <array>
#include <string>
#include <string_view>

#include "engine/core/Signal.h"
#include "engine/gfx/PanelContainer.h"

namespace tv::gfx {
class Button;
class Label;
class Panel;
}  // namespace tv::gfx

namespace tv::ui {

class SceneStandIn;

class SceneLayerSwitcher : public gfx::PanelContainer {
 public:
  static constexpr float SWIPE_THRESHOLD = 58.f;
  static constexpr const char* HINT_TEXT = "左右滑动切换场景";
  static constexpr int ACTIVE_TITLE_SIZE = 43;
  static constexpr int IDLE_TITLE_SIZE = 39;

  explicit SceneLayerSwitcher(std::string name = "SceneLayerSwitcher");

  /// Marks the layer as active (any other id marks "home"); emits nothing.
  void select_layer(std::string_view layer_id);
  /// Kept for the hub's chrome update; the switcher has one look only.
  void set_map_mode(bool enabled) { (void)enabled; }
  const std::string& current_layer() const { return current_; }
  gfx::Button* button(std::string_view layer_id) const;

  Signal<const std::string&> layer_selected;

 protected:
  void _gui_input(const gfx::InputEvent& e) override;
  bool _intercept_pointer(const gfx::InputEvent& e) override;

 private:
  struct Parts {
    gfx::Button* button = nullptr;
    gfx::Label* title = nullptr;
    gfx::Panel* border = nullptr;
  };
  void build_button(size_t index, gfx::Control* row);
  void restyle();
  void observe(const gfx::InputEvent& e);

  std::array<Parts, 3> parts_{};
  std::string current_ = "home";
  bool drag_active_ = false;
  gfx::Vec2 drag_start_{};
  bool drag_touch_ = false;
  int drag_finger_ = -1;
};

}  // namespace tv::ui
