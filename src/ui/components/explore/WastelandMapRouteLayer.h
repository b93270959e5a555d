#pragma once
// WastelandMapRouteLayer: the map card's drawing surface: the ground, the
// routes, the halo of the current node and the focus pulse are painted by the
// card through one painter; the journey layer adds its pieces as children, so
// they scroll and zoom with the map. It takes no pointer input.

#include <functional>

#include "engine/gfx/Control.h"

namespace tv::ui {

class WastelandMapRouteLayer : public gfx::Control {
 public:
  using Painter = std::function<void(gfx::Canvas&)>;

  explicit WastelandMapRouteLayer(std::string name = "RouteLayer");

  void set_painter(Painter painter) { painter_ = std::move(painter); }

 protected:
  void draw(gfx::Canvas& canvas) override;

 private:
  Painter painter_;
};

}  // namespace tv::ui
