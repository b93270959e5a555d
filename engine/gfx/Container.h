#pragma once
// A control that places its children itself. Children's anchors do not apply;
// each child's rect comes from the container's sort, honouring the child's
// size flags (fill, expand, shrink begin/centre/end) and stretch ratio.

#include <vector>

#include "engine/gfx/Control.h"

namespace tv::gfx {

class Container : public Control {
 public:
  explicit Container(std::string name = "Container");

  /// Runs sort_children(); called by the layout pass.
  void layout_children() final;
  /// Places every child; the base fits each one in the whole rect.
  virtual void sort_children();
  /// Puts `child` inside `r` by its size flags (fill, or its minimum size at
  /// the begin, centre or end).
  static void fit_child_in_rect(Control* child, const Rect2& r);

 protected:
  /// The children that take part in the layout (visible controls).
  std::vector<Control*> layout_children_list() const;
};

}  // namespace tv::gfx
