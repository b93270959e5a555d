/*
 * Supplies only the constructor, which passes false to BoxContainer for a row.
 */
#include "engine/gfx/HBoxContainer.h"

namespace tv::gfx {

HBoxContainer::HBoxContainer(std::string name) : BoxContainer(false, std::move(name)) {}

}  // namespace tv::gfx
