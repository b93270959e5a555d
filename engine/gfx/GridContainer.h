#pragma once
// Children in rows of `columns` cells. A column is as wide as its widest
// child's minimum, a row as tall as its tallest; columns holding a child that
// expands horizontally (rows: vertically) share the room left over equally.

#include "engine/gfx/Container.h"

namespace tv::gfx {

class GridContainer : public Container {
 public:
  explicit GridContainer(std::string name = "GridContainer");

  void set_columns(int n);
  int columns() const { return columns_; }
  void set_h_separation(float s);
  void set_v_separation(float s);

  Vec2 get_minimum_size() const override;
  void sort_children() override;

 private:
  struct Metrics {
    std::vector<float> col_w, row_h;
    std::vector<bool> col_expand, row_expand;
  };
  Metrics measure() const;
  int columns_ = 1;
  float h_sep_ = 4, v_sep_ = 4;
};

}  // namespace tv::gfx
