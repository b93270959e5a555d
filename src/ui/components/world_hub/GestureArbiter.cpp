/*
 * Collects one press from begin to finish and turns it into a hotspot, a layer step or an empty
 * answer. begin_pointer() fixes the hotspot, zone and edge flag, moves can only turn the press
 * into a drag, and finish_pointer() decides and then resets everything.
 */
#include "ui/components/world_hub/GestureArbiter.h"

#include <algorithm>
#include <cmath>

#include "engine/gfx/InputEvent.h"

namespace tv::ui {

Value GestureArbiter::Result::to_value() const {
  return Value{{"hotspot_id", hotspot_id}, {"layer_delta", layer_delta}, {"dragged", dragged}};
}

void GestureArbiter::begin_pointer(gfx::Vec2 position, const std::string& hotspot_id, const std::string& zone,
                                   float viewport_width) {
  pressed_ = true;
  start_ = position;
  hotspot_ = hotspot_id;
  zone_ = zone;
  width_ = std::max(1.f, viewport_width);
  dragged_ = false;
  // Judged by where the press starts: at a width of 1080, x up to 56 or from 1024 counts as edge.
  edge_ = position.x <= EDGE_WIDTH || position.x >= width_ - EDGE_WIDTH;
}

void GestureArbiter::move_pointer(gfx::Vec2 position) {
  if (!pressed_) return;
  if ((position - start_).length() > gfx::kDragThreshold) dragged_ = true;
}

GestureArbiter::Result GestureArbiter::finish_pointer(gfx::Vec2 position,
                                                      const std::string& release_hotspot_id) {
  Result out;
  if (!pressed_) return out;
  // The release point counts as a move, so a drag is noticed even without earlier move events.
  move_pointer(position);
  const gfx::Vec2 d = position - start_;
  out.dragged = dragged_;
  if (!dragged_ && !hotspot_.empty() && hotspot_ == release_hotspot_id) {
    out.hotspot_id = hotspot_;
  } else if (dragged_ && std::fabs(d.x) >= LAYER_SWIPE_THRESHOLD && std::fabs(d.x) > std::fabs(d.y)) {
    const bool scene_zone = (zone_ == "home" || zone_ == "manor") && hotspot_.empty();
    const bool world_edge = zone_ == "world" && edge_;
    // A rightward movement asks for the previous layer.
    if (scene_zone || world_edge) out.layer_delta = d.x > 0 ? -1 : 1;
  }
  cancel_pointer();
  return out;
}

void GestureArbiter::cancel_pointer() {
  pressed_ = false;
  start_ = {};
  hotspot_.clear();
  zone_.clear();
  width_ = 1.f;
  dragged_ = false;
  edge_ = false;
}

}  // namespace tv::ui
