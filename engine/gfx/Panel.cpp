/*
 * Draws one style box over its full size, chosen anew at each draw, so a changed theme shows
 * without a call here.
 */
#include "engine/gfx/Panel.h"

#include "engine/gfx/Canvas.h"

namespace tv::gfx {

Panel::Panel(std::string name) : Control(std::move(name)) {}

const StyleBox& Panel::style() const {
  // A static, because style() returns a reference that must outlive the call.
  static const StyleBox kNone{};
  if (style_) return *style_;
  const StyleBox* themed = get_theme_stylebox("panel");
  return themed ? *themed : kNone;
}

std::span<const std::string_view> Panel::theme_types() const {
  static constexpr std::string_view kTypes[] = {"Panel"};
  return kTypes;
}

void Panel::draw(Canvas& canvas) { canvas.draw_style_box(style(), {{}, size()}); }

}  // namespace tv::gfx
