#pragma once
// draw_vertical_band: a painted page's sky, ground or glow: a band across
// the whole width from `top` to `bottom`, fading from `top_color` down to
// `bottom_color`.

#include "engine/gfx/Types.h"

namespace tv::gfx {
class Canvas;
}

namespace tv::ui {

void draw_vertical_band(gfx::Canvas& cv, float width, float top, float bottom, gfx::Color top_color,
                        gfx::Color bottom_color);

}  // namespace tv::ui
