#pragma once
// Style boxes: the backgrounds of panels and buttons. Plain values — copy,
// compare and tweak them freely; drawing goes through Canvas::draw_style_box.
//
//   StyleBoxFlat    fill, per-side border, per-corner radius, shadow, drawn
//                   with a signed-distance shader (crisp at any radius).
//   StyleBoxTexture a nine-patch: texture margins keep corners and edges
//                   unstretched; tint multiplies the picture.
//   StyleBoxEmpty   draws nothing; only content margins.

#include <array>
#include <variant>

#include "engine/gfx/Texture.h"
#include "engine/gfx/Types.h"

namespace tv::gfx {

struct StyleBoxEmpty {
  /// Content margins in Side order (left, top, right, bottom).
  std::array<float, 4> content_margin{0, 0, 0, 0};
};

struct StyleBoxFlat {
  Color bg_color{0.6f, 0.6f, 0.6f, 1.f};
  bool draw_center = true;
  /// Border widths in Side order (left, top, right, bottom).
  std::array<float, 4> border_width{0, 0, 0, 0};
  Color border_color{0.8f, 0.8f, 0.8f, 1.f};
  /// Corner radii in Corner order (top-left, top-right, bottom-right, bottom-left).
  std::array<float, 4> corner_radius{0, 0, 0, 0};
  /// Shadow blur size (0 = no shadow), offset and colour.
  float shadow_size = 0;
  Vec2 shadow_offset{0, 0};
  Color shadow_color{0, 0, 0, 0.6f};
  /// Content margins in Side order; a negative value means "the border width
  /// of that side".
  std::array<float, 4> content_margin{-1, -1, -1, -1};
  /// Grows the drawn box past its rect (Side order), without moving content.
  std::array<float, 4> expand_margin{0, 0, 0, 0};
  bool anti_aliased = true;

  void set_border_width_all(float w) { border_width = {w, w, w, w}; }
  void set_corner_radius_all(float r) { corner_radius = {r, r, r, r}; }
  void set_content_margin_all(float m) { content_margin = {m, m, m, m}; }
  void set_expand_margin_all(float m) { expand_margin = {m, m, m, m}; }
  float border(Side s) const { return border_width[int(s)]; }
  /// Effective content margin of a side.
  float margin(Side s) const {
    float m = content_margin[int(s)];
    return m >= 0 ? m : border_width[int(s)];
  }
};

struct StyleBoxTexture {
  TextureRef texture;
  /// Part of the texture used (pixels); empty means the whole texture.
  Rect2 region{};
  /// Nine-patch texture margins in Side order (pixels of the texture).
  std::array<float, 4> texture_margin{0, 0, 0, 0};
  /// Content margins in Side order; negative means "the texture margin".
  std::array<float, 4> content_margin{-1, -1, -1, -1};
  std::array<float, 4> expand_margin{0, 0, 0, 0};
  Color modulate{1, 1, 1, 1};
  bool draw_center = true;

  void set_texture_margin_all(float m) { texture_margin = {m, m, m, m}; }
  void set_content_margin_all(float m) { content_margin = {m, m, m, m}; }
  float margin(Side s) const {
    float m = content_margin[int(s)];
    return m >= 0 ? m : texture_margin[int(s)];
  }
};

/// Any of the three kinds; default-constructs to StyleBoxEmpty.
using StyleBox = std::variant<StyleBoxEmpty, StyleBoxFlat, StyleBoxTexture>;

/// Content margin of one side of any style box.
float style_margin(const StyleBox& box, Side side);
/// Sum of content margins: (left + right, top + bottom).
Vec2 style_minimum_size(const StyleBox& box);
/// The rect left for content inside `rect`.
Rect2 style_content_rect(const StyleBox& box, const Rect2& rect);
/// True for StyleBoxEmpty (nothing to draw).
bool style_is_empty(const StyleBox& box);

}  // namespace tv::gfx
