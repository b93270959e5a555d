/*
 * Turns the layout call into the overridable step sort_children(), where a derived container
 * places its children with the shared fitting helper. The base fits each visible child control
 * into the container's whole rect, so children may overlap.
 */
#include "engine/gfx/Container.h"

#include <algorithm>

namespace tv::gfx {

Container::Container(std::string name) : Control(std::move(name)) { set_mouse_filter(MouseFilter::Pass); }

void Container::layout_children() { sort_children(); }

void Container::sort_children() {
  for (Control* c : layout_children_list()) fit_child_in_rect(c, {{}, size()});
}

std::vector<Control*> Container::layout_children_list() const {
  std::vector<Control*> out;
  for (Node* n : get_children())
    if (auto* c = dynamic_cast<Control*>(n); c && c->is_visible()) out.push_back(c);
  return out;
}

void Container::fit_child_in_rect(Control* child, const Rect2& r) {
  if (!child) return;
  Vec2 m = child->get_combined_minimum_size();
  // Fill wins over the shrink bits and never goes below the minimum. With start 0, avail 101 and
  // min 40, centre gives floor(30.5) = 30 and end gives 61.
  auto axis = [](unsigned flags, float start, float avail, float min, float& pos, float& len) {
    if (flags & SIZE_FILL) {
      pos = start;
      len = std::max(avail, min);
      return;
    }
    len = min;
    if (flags & SIZE_SHRINK_CENTER)
      pos = start + std::floor((avail - min) / 2);
    else if (flags & SIZE_SHRINK_END)
      pos = start + avail - min;
    else
      pos = start;
  };
  Rect2 out;
  axis(child->h_size_flags(), r.pos.x, r.size.x, m.x, out.pos.x, out.size.x);
  axis(child->v_size_flags(), r.pos.y, r.size.y, m.y, out.pos.y, out.size.y);
  child->set_rect(out);
}

}  // namespace tv::gfx
