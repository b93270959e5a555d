/*
 * Constructs the group as a Control with mouse filter Pass.
 */
#include "engine/gfx/EffectGroup.h"

namespace tv::gfx {

EffectGroup::EffectGroup(std::string name) : Control(std::move(name)) { set_mouse_filter(MouseFilter::Pass); }

}  // namespace tv::gfx
