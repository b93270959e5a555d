/*
 * Fills the control's whole local rectangle with its stored colour on every draw.
 */
#include "engine/gfx/ColorRect.h"

#include "engine/gfx/Canvas.h"

namespace tv::gfx {

ColorRect::ColorRect(Color color, std::string name) : Control(std::move(name)), color_(color) {}

void ColorRect::draw(Canvas& canvas) { canvas.draw_rect({{}, size()}, color_); }

}  // namespace tv::gfx
