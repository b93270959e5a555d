#pragma once
// Children in a column; see BoxContainer.

#include "engine/gfx/BoxContainer.h"

namespace tv::gfx {

class VBoxContainer : public BoxContainer {
 public:
  explicit VBoxContainer(std::string name = "VBoxContainer");
};

}  // namespace tv::gfx
