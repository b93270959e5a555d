/*
 * Wraps its children in a style box: the minimum size is the largest child plus what the box
 * needs, and sort_children places the children in the box's content rect. Both use style(), so
 * measuring and placing agree on the same box.
 */
#include "engine/gfx/PanelContainer.h"

#include <algorithm>

#include "engine/gfx/Canvas.h"

namespace tv::gfx {

PanelContainer::PanelContainer(std::string name) : Container(std::move(name)) {
  set_mouse_filter(MouseFilter::Stop);
}

void PanelContainer::set_style(StyleBox box) {
  style_ = std::move(box);
  // The box's own minimum is part of get_minimum_size, so a new box can change the size asked for.
  notify_minimum_size_changed();
}

const StyleBox& PanelContainer::style() const {
  static const StyleBox kNone{};
  if (style_) return *style_;
  const StyleBox* themed = get_theme_stylebox("panel");
  return themed ? *themed : kNone;
}

std::span<const std::string_view> PanelContainer::theme_types() const {
  static constexpr std::string_view kTypes[] = {"PanelContainer"};
  return kTypes;
}

Vec2 PanelContainer::get_minimum_size() const {
  Vec2 m;
  for (Control* c : layout_children_list()) {
    Vec2 k = c->get_combined_minimum_size();
    m = {std::max(m.x, k.x), std::max(m.y, k.y)};
  }
  return m + style_minimum_size(style());
}

void PanelContainer::sort_children() {
  Rect2 inner = style_content_rect(style(), {{}, size()});
  for (Control* c : layout_children_list()) fit_child_in_rect(c, inner);
}

void PanelContainer::draw(Canvas& canvas) { canvas.draw_style_box(style(), {{}, size()}); }

}  // namespace tv::gfx
