/*
 * Draws the band as one four-cornered polygon; colours pair with corners by index, so 0 and 1 take
 * the top colour.
 */
#include "ui/components/kit/VerticalBand.h"

#include "engine/gfx/Canvas.h"

namespace tv::ui {

void draw_vertical_band(gfx::Canvas& cv, float width, float top, float bottom, gfx::Color top_color,
                        gfx::Color bottom_color) {
  const gfx::Vec2 p[4] = {{0, top}, {width, top}, {width, bottom}, {0, bottom}};
  const gfx::Color c[4] = {top_color, top_color, bottom_color, bottom_color};
  cv.draw_polygon(p, c);
}

}  // namespace tv::ui
