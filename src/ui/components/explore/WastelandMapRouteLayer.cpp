/*
 * Leaves all painting to a replaceable callback and draws nothing until one is set.
 */
#include "ui/components/explore/WastelandMapRouteLayer.h"

namespace tv::ui {

WastelandMapRouteLayer::WastelandMapRouteLayer(std::string name) : Control(std::move(name)) {
  set_mouse_filter(gfx::MouseFilter::Ignore);
}

void WastelandMapRouteLayer::draw(gfx::Canvas& canvas) {
  if (painter_) painter_(canvas);
}

}  // namespace tv::ui
