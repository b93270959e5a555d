/*
 * Sizes a row or column in two stages: the minimum size is the sum of the children's minimums
 * along the box's axis and the largest one across it, and sort_children then turns the real size
 * into one rectangle per child. Both read the same child list and the same separation_, so a box
 * given its minimum size fits its children exactly. The setters only store a value and ask for a
 * new layout.
 */
#include "engine/gfx/BoxContainer.h"

#include <algorithm>

namespace tv::gfx {

BoxContainer::BoxContainer(bool vertical, std::string name)
    : Container(std::move(name)), vertical_(vertical) {}

void BoxContainer::set_separation(float s) {
  separation_ = s;
  notify_minimum_size_changed();
}

void BoxContainer::set_alignment(BoxAlignment a) {
  alignment_ = a;
  queue_layout();
}

Vec2 BoxContainer::get_minimum_size() const {
  float along = 0, across = 0;
  int n = 0;
  for (Control* c : layout_children_list()) {
    Vec2 m = c->get_combined_minimum_size();
    along += vertical_ ? m.y : m.x;
    across = std::max(across, vertical_ ? m.x : m.y);
    ++n;
  }
  // Gaps lie between children only: three children at separation 4 add 8, while one child or none
  // adds nothing.
  if (n > 1) along += separation_ * float(n - 1);
  return vertical_ ? Vec2{across, along} : Vec2{along, across};
}

void BoxContainer::sort_children() {
  std::vector<Control*> kids = layout_children_list();
  if (kids.empty()) return;
  const float axis_size = vertical_ ? size().y : size().x;
  const float cross_size = vertical_ ? size().x : size().y;
  struct Item {
    Control* c;
    float min;
    float final;
    bool expand;
  };
  std::vector<Item> items;
  float total_min = 0;
  for (Control* c : kids) {
    Vec2 m = c->get_combined_minimum_size();
    float mn = vertical_ ? m.y : m.x;
    bool ex = ((vertical_ ? c->v_size_flags() : c->h_size_flags()) & SIZE_EXPAND) != 0;
    items.push_back({c, mn, mn, ex});
    total_min += mn;
  }
  const float seps = separation_ * float(items.size() - 1);
  // Room for the expanding children: everything but the fixed ones.
  float avail = axis_size - seps;
  float ratio_total = 0;
  std::vector<Item*> stretch;
  // Runs after items is complete, because stretch holds pointers into it and a later push_back
  // could move them.
  for (auto& it : items) {
    if (it.expand && it.c->stretch_ratio() > 0) {
      stretch.push_back(&it);
      ratio_total += it.c->stretch_ratio();
    } else {
      avail -= it.min;
    }
  }
  // With no room beyond the minimums there is nothing to share, so each child keeps its minimum
  // and the alignment applies instead.
  bool any_expand = !stretch.empty() && axis_size - seps > total_min;
  if (any_expand) {
    // A child whose share is below its minimum keeps its minimum and leaves
    // the sharing; repeat until every share fits.
    bool refit = true;
    while (refit && ratio_total > 0) {
      refit = false;
      // Example: 100 to share at equal ratios with minimums 70 and 10. The first share, 50, is
      // below 70, so that child keeps 70 and the next pass gives the other 30.
      for (auto i = stretch.begin(); i != stretch.end(); ++i) {
        float share = avail * (*i)->c->stretch_ratio() / ratio_total;
        if (share < (*i)->min) {
          ratio_total -= (*i)->c->stretch_ratio();
          avail -= (*i)->min;
          (*i)->final = (*i)->min;
          stretch.erase(i);
          refit = true;
          break;
        }
        (*i)->final = share;
      }
    }
  }
  float pos = 0;
  if (!any_expand) {
    float used = total_min + seps;
    if (alignment_ == BoxAlignment::Center) pos = std::floor((axis_size - used) / 2);
    if (alignment_ == BoxAlignment::End) pos = axis_size - used;
  }
  for (auto& it : items) {
    float len = std::round(it.final);
    Rect2 r = vertical_ ? Rect2{0, pos, cross_size, len} : Rect2{pos, 0, len, cross_size};
    fit_child_in_rect(it.c, r);
    pos += len + separation_;
  }
}

}  // namespace tv::gfx
