/*
 * Pans a child larger than its frame by moving it to negative offsets. Setters and drags write the
 * raw offsets, and apply then caps them and positions the child. A gesture may begin in the
 * intercept hook or in _gui_input; both share the same press state.
 */
#include "ui/components/village/MapDragViewport.h"

#include <algorithm>
#include <cmath>

#include "engine/gfx/InputEvent.h"

namespace tv::ui {

MapDragViewport::MapDragViewport(std::string name) : Control(std::move(name)) {
  set_clip_contents(true);
  set_mouse_filter(gfx::MouseFilter::Stop);
}

void MapDragViewport::set_scroll_horizontal(float value) {
  // Fractions are dropped, so 12.7 becomes 12; the upper limit is left to apply.
  h_ = int(std::floor(std::max(0.f, value)));
  apply();
}

void MapDragViewport::set_scroll_vertical(float value) {
  v_ = int(std::floor(std::max(0.f, value)));
  apply();
}

void MapDragViewport::set_content_size(gfx::Vec2 s) {
  if (auto* content = get_child_count() > 0 ? dynamic_cast<gfx::Control*>(get_child(0)) : nullptr)
    content->set_size(s);
  apply();
}

void MapDragViewport::layout_children() { apply(); }

void MapDragViewport::apply() {
  // The flag stops a nested call, should moving the child lead back into layout.
  if (applying_ || get_child_count() == 0) return;
  auto* content = dynamic_cast<gfx::Control*>(get_child(0));
  if (content == nullptr) return;
  applying_ = true;
  const gfx::Vec2 own = size(), c = content->size();
  // Content 1000 wide in a 720.5 frame allows at most 279; content smaller than the frame gives 0.
  h_ = std::min(h_, int(std::max(0.f, std::floor(c.x - own.x))));
  v_ = std::min(v_, int(std::max(0.f, std::floor(c.y - own.y))));
  content->set_position({-float(h_), -float(v_)});
  applying_ = false;
}

void MapDragViewport::begin(const gfx::InputEvent& e) {
  pressed_ = true;
  dragged_ = false;
  press_ = e.position;
  // Drags measure from these offsets, not from the last motion: pressed at x 300 with offset 100,
  // a finger at 250 gives 150.
  press_offsets_ = {float(h_), float(v_)};
}

void MapDragViewport::drag(const gfx::InputEvent& e) {
  const gfx::Vec2 travel = e.position - press_;
  h_ = std::max(0, int(std::trunc(press_offsets_.x - travel.x)));
  v_ = std::max(0, int(std::trunc(press_offsets_.y - travel.y)));
  apply();
}

bool MapDragViewport::_intercept_pointer(const gfx::InputEvent& e) {
  if (e.is_pointer_press()) {
    begin(e);
    return false;
  }
  if (e.is_pointer_release()) {
    // dragged_ is left set here so was_dragged still answers after the release.
    pressed_ = false;
    return false;
  }
  if (e.is_pointer_motion() && pressed_ && !dragged_ &&
      (e.position - press_).length() > gfx::kDragThreshold) {
    // Taking over happens once per press; later motions continue in _gui_input.
    dragged_ = true;
    drag(e);
    return true;
  }
  return false;
}

void MapDragViewport::_gui_input(const gfx::InputEvent& e) {
  if (e.is_pointer_press()) {
    begin(e);
    accept_event();
  } else if (e.is_pointer_motion() && pressed_) {
    if (!dragged_ && (e.position - press_).length() > gfx::kDragThreshold) dragged_ = true;
    if (dragged_) {
      drag(e);
      accept_event();
    }
  } else if (e.is_pointer_release() && pressed_) {
    pressed_ = false;
    if (dragged_) accept_event();
  }
}

}  // namespace tv::ui
