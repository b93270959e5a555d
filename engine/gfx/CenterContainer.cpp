/*
 * Centres each laid-out child independently, so children overlap and the minimum size is the
 * per-axis maximum, not a sum.
 */
#include "engine/gfx/CenterContainer.h"

#include <algorithm>
#include <cmath>

namespace tv::gfx {

CenterContainer::CenterContainer(std::string name) : Container(std::move(name)) {}

Vec2 CenterContainer::get_minimum_size() const {
  Vec2 m;
  for (Control* c : layout_children_list()) {
    Vec2 k = c->get_combined_minimum_size();
    m = {std::max(m.x, k.x), std::max(m.y, k.y)};
  }
  return m;
}

void CenterContainer::sort_children() {
  for (Control* c : layout_children_list()) {
    Vec2 m = c->get_combined_minimum_size();
    // Floor keeps offsets whole; an oversized child overhangs both sides: width 100 in 81 starts
    // at -10.
    c->set_rect({std::floor((size().x - m.x) / 2), std::floor((size().y - m.y) / 2), m.x, m.y});
  }
}

}  // namespace tv::gfx
