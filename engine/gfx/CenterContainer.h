#pragma once
// Keeps each child at its minimum size, centred.

#include "engine/gfx/Container.h"

namespace tv::gfx {

class CenterContainer : public Container {
 public:
  explicit CenterContainer(std::string name = "CenterContainer");
  Vec2 get_minimum_size() const override;
  void sort_children() override;
};

}  // namespace tv::gfx
