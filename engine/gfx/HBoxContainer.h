#pragma once
// Children in a row; see BoxContainer.

#include "engine/gfx/BoxContainer.h"

namespace tv::gfx {

class HBoxContainer : public BoxContainer {
 public:
  explicit HBoxContainer(std::string name = "HBoxContainer");
};

}  // namespace tv::gfx
