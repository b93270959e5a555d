#pragma once
// SceneStandIn: the hub's scene drawn in the palette where its video and
// pictures are not packaged — the inside of the house, the yard, the manor or
// the wide world — so a layer always reads as the place it is.
//
// Invariants: draws only in its own rect; takes no pointer input; a kind it
// does not know draws the yard.

#include <string>

#include "engine/gfx/Control.h"

namespace tv::ui {

class SceneStandIn : public gfx::Control {
 public:
  /// "home_inner", "home_outer", "manor" or "world".
  explicit SceneStandIn(std::string kind = "home_inner", std::string name = "SceneStandIn");

  void set_kind(std::string kind) { kind_ = std::move(kind); }
  const std::string& kind() const { return kind_; }
  /// 0 dawn light .. 1 night dark, laid over the whole scene.
  void set_dusk(float amount) { dusk_ = amount; }

  void draw(gfx::Canvas& canvas) override;

 private:
  void draw_inner(gfx::Canvas& cv, gfx::Vec2 s) const;
  void draw_outer(gfx::Canvas& cv, gfx::Vec2 s) const;
  void draw_manor(gfx::Canvas& cv, gfx::Vec2 s) const;
  void draw_world(gfx::Canvas& cv, gfx::Vec2 s) const;

  std::string kind_;
  float dusk_ = 0;
};

}  // namespace tv::ui
