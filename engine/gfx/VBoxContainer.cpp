/*
 * Adds nothing to BoxContainer but the argument that makes it a column.
 */
#include "engine/gfx/VBoxContainer.h"

namespace tv::gfx {

VBoxContainer::VBoxContainer(std::string name) : BoxContainer(true, std::move(name)) {}

}  // namespace tv::gfx
