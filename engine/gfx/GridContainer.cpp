/*
 * Lays children out in a grid, filling each row before starting the next. measure() derives column
 * and row sizes from the children's minimums; get_minimum_size() adds them up with the
 * separations, and sort_children() widens the expanding tracks before placing each child. Both
 * work from the same measurements, so they agree on the grid's shape.
 */
#include "engine/gfx/GridContainer.h"

#include <algorithm>
#include <numeric>

namespace tv::gfx {

GridContainer::GridContainer(std::string name) : Container(std::move(name)) {}

void GridContainer::set_columns(int n) {
  columns_ = std::max(1, n);
  notify_minimum_size_changed();
}

void GridContainer::set_h_separation(float s) {
  h_sep_ = s;
  notify_minimum_size_changed();
}

void GridContainer::set_v_separation(float s) {
  v_sep_ = s;
  notify_minimum_size_changed();
}

GridContainer::Metrics GridContainer::measure() const {
  Metrics m;
  auto kids = layout_children_list();
  // No more columns than children, so unused columns add neither width nor separation. At least
  // one is kept, because the column count is a divisor below.
  int cols = std::min<int>(columns_, std::max<size_t>(1, kids.size()));
  // Rounds up: 7 children in 3 columns give (7 + 2) / 3 = 3 rows, and no children give 0.
  int rows = int((kids.size() + cols - 1) / cols);
  m.col_w.assign(cols, 0);
  m.row_h.assign(rows, 0);
  m.col_expand.assign(cols, false);
  m.row_expand.assign(rows, false);
  for (size_t i = 0; i < kids.size(); ++i) {
    int c = int(i) % cols, r = int(i) / cols;
    Vec2 ms = kids[i]->get_combined_minimum_size();
    m.col_w[c] = std::max(m.col_w[c], ms.x);
    m.row_h[r] = std::max(m.row_h[r], ms.y);
    if (kids[i]->h_size_flags() & SIZE_EXPAND) m.col_expand[c] = true;
    if (kids[i]->v_size_flags() & SIZE_EXPAND) m.row_expand[r] = true;
  }
  return m;
}

Vec2 GridContainer::get_minimum_size() const {
  Metrics m = measure();
  float w = std::accumulate(m.col_w.begin(), m.col_w.end(), 0.f);
  float h = std::accumulate(m.row_h.begin(), m.row_h.end(), 0.f);
  if (m.col_w.size() > 1) w += h_sep_ * float(m.col_w.size() - 1);
  if (m.row_h.size() > 1) h += v_sep_ * float(m.row_h.size() - 1);
  return {w, h};
}

void GridContainer::sort_children() {
  auto kids = layout_children_list();
  if (kids.empty()) return;
  Metrics m = measure();
  Vec2 min = get_minimum_size();
  auto spread = [](std::vector<float>& sizes, const std::vector<bool>& expand, float extra) {
    int n = int(std::count(expand.begin(), expand.end(), true));
    if (n == 0 || extra <= 0) return;
    // Shares are whole units: 100 spare over 3 expanding columns adds 33 to each and leaves 1
    // unused at the end.
    for (size_t i = 0; i < sizes.size(); ++i)
      if (expand[i]) sizes[i] += std::floor(extra / float(n));
  };
  // The minimum already includes the separations, so only real spare room is shared out.
  spread(m.col_w, m.col_expand, size().x - min.x);
  spread(m.row_h, m.row_expand, size().y - min.y);
  int cols = int(m.col_w.size());
  std::vector<float> col_x(cols, 0);
  for (int c = 1; c < cols; ++c) col_x[c] = col_x[c - 1] + m.col_w[c - 1] + h_sep_;
  float y = 0;
  for (size_t i = 0; i < kids.size(); ++i) {
    int c = int(i) % cols, r = int(i) / cols;
    if (c == 0 && r > 0) y += m.row_h[r - 1] + v_sep_;
    fit_child_in_rect(kids[i], {col_x[c], y, m.col_w[c], m.row_h[r]});
  }
}

}  // namespace tv::gfx
