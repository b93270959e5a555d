#include "engine/gfx/Panel.h"

#include "engine/gfx/Canvas.h"

namespace tv::gfx {

Panel::Panel(std::string name) : Control(std::move(name)) {}

void Panel::draw(Canvas& canvas) { canvas.draw_style_box(style_, {{}, size()}); }

}  // namespace tv::gfx
