#pragma once
// Fits its children inside its rect minus four margins.

#include <array>

#include "engine/gfx/Container.h"

namespace tv::gfx {

class MarginContainer : public Container {
 public:
  explicit MarginContainer(std::string name = "MarginContainer");

  void set_margin(Side side, float m);
  void set_margin_all(float m);
  float margin(Side side) const { return margins_[int(side)]; }

  Vec2 get_minimum_size() const override;
  void sort_children() override;

 private:
  std::array<float, 4> margins_{0, 0, 0, 0};
};

}  // namespace tv::gfx
