/*
 * Resolves the content margins of any style box kind and derives its minimum size and inner rect
 * from them.
 */
#include "engine/gfx/StyleBox.h"

namespace tv::gfx {

float style_margin(const StyleBox& box, Side side) {
  return std::visit(
      [side](const auto& b) -> float {
        using T = std::decay_t<decltype(b)>;
        // This kind has no border or texture margin to fall back on, so a negative value becomes
        // 0.
        if constexpr (std::is_same_v<T, StyleBoxEmpty>)
          return std::max(0.f, b.content_margin[int(side)]);
        else
          return b.margin(side);
      },
      box);
}

Vec2 style_minimum_size(const StyleBox& box) {
  return {style_margin(box, Side::Left) + style_margin(box, Side::Right),
          style_margin(box, Side::Top) + style_margin(box, Side::Bottom)};
}

Rect2 style_content_rect(const StyleBox& box, const Rect2& rect) {
  float l = style_margin(box, Side::Left), t = style_margin(box, Side::Top);
  Vec2 m = style_minimum_size(box);
  // Width 10 with margins 8 and 6 gives 0, not -4.
  return {rect.pos.x + l, rect.pos.y + t, std::max(0.f, rect.size.x - m.x), std::max(0.f, rect.size.y - m.y)};
}

bool style_is_empty(const StyleBox& box) { return std::holds_alternative<StyleBoxEmpty>(box); }

}  // namespace tv::gfx
