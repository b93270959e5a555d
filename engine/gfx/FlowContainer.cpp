/*
 * Wraps children into lines with one routine that serves both measuring and placing, so the
 * reported height and the real layout follow the same breaks.
 */
#include "engine/gfx/FlowContainer.h"

#include <algorithm>

namespace tv::gfx {

FlowContainer::FlowContainer(std::string name) : Container(std::move(name)) {}

void FlowContainer::set_h_separation(float s) {
  h_sep_ = s;
  notify_minimum_size_changed();
}

void FlowContainer::set_v_separation(float s) {
  v_sep_ = s;
  notify_minimum_size_changed();
}

Vec2 FlowContainer::get_minimum_size() const {
  float w = 0;
  for (Control* c : layout_children_list()) w = std::max(w, c->get_combined_minimum_size().x);
  // The cast is harmless because flow with place false neither moves children nor writes lines_.
  float h = const_cast<FlowContainer*>(this)->flow(std::max(size().x, w), false);
  return {w, h};
}

float FlowContainer::flow(float width, bool place) {
  float x = 0, y = 0, line_h = 0;
  int lines = 0;
  std::vector<std::pair<Control*, Rect2>> line;
  auto finish_line = [&] {
    if (line.empty()) return;
    for (auto& [c, r] : line) {
      // Heights are known only once the line is complete.
      r.size.y = line_h;
      if (place) fit_child_in_rect(c, r);
    }
    line.clear();
    y += line_h + v_sep_;
    line_h = 0;
    x = 0;
    ++lines;
  };
  for (Control* c : layout_children_list()) {
    Vec2 m = c->get_combined_minimum_size();
    // A child wider than the container still gets its own line. At width 100, two 48-wide children
    // with gap 4 fit exactly.
    if (!line.empty() && x + m.x > width) finish_line();
    line.push_back({c, Rect2{x, y, m.x, m.y}});
    x += m.x + h_sep_;
    line_h = std::max(line_h, m.y);
  }
  finish_line();
  if (place) lines_ = lines;
  // Drops the gap added after the last line.
  return lines > 0 ? y - v_sep_ : 0;
}

void FlowContainer::sort_children() { flow(size().x, true); }

}  // namespace tv::gfx
