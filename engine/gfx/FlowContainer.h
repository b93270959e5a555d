#pragma once
// Children left to right at their minimum sizes, wrapping to a new line when
// the next one would pass the right edge. Lines are `v_separation` apart and
// as tall as their tallest child; the minimum height follows the current
// width.

#include "engine/gfx/Container.h"

namespace tv::gfx {

class FlowContainer : public Container {
 public:
  explicit FlowContainer(std::string name = "FlowContainer");

  void set_h_separation(float s);
  void set_v_separation(float s);
  /// Lines laid out by the last sort.
  int line_count() const { return lines_; }

  Vec2 get_minimum_size() const override;
  void sort_children() override;

 private:
  /// Places (or only measures) the children for `width`; returns the height.
  float flow(float width, bool place);
  float h_sep_ = 4, v_sep_ = 4;
  int lines_ = 0;
};

}  // namespace tv::gfx
