/*
 * Sizes itself to its largest child plus the margins and gives its children the same inner rect,
 * so several children overlap.
 */
#include "engine/gfx/MarginContainer.h"

#include <algorithm>

namespace tv::gfx {

MarginContainer::MarginContainer(std::string name) : Container(std::move(name)) {}

void MarginContainer::set_margin(Side side, float m) {
  margins_[int(side)] = m;
  notify_minimum_size_changed();
}

void MarginContainer::set_margin_all(float m) {
  margins_ = {m, m, m, m};
  notify_minimum_size_changed();
}

Vec2 MarginContainer::get_minimum_size() const {
  Vec2 m;
  for (Control* c : layout_children_list()) {
    Vec2 k = c->get_combined_minimum_size();
    m = {std::max(m.x, k.x), std::max(m.y, k.y)};
  }
  // Margins 0 and 2 widen, 1 and 3 heighten: a 50x20 child with margins of 10, 4, 10, 4 asks for
  // 70x28.
  return {m.x + margins_[0] + margins_[2], m.y + margins_[1] + margins_[3]};
}

void MarginContainer::sort_children() {
  Rect2 inner{margins_[0], margins_[1], size().x - margins_[0] - margins_[2],
              size().y - margins_[1] - margins_[3]};
  for (Control* c : layout_children_list()) fit_child_in_rect(c, inner);
}

}  // namespace tv::gfx
