#pragma once
// Small value types shared by the whole graphics layer: points, rectangles,
// colours. Plain structs, no behaviour beyond arithmetic.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace tv::gfx {

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator*(Vec2 o) const { return {x * o.x, y * o.y}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  Vec2& operator+=(Vec2 o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  Vec2& operator-=(Vec2 o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  constexpr bool operator==(const Vec2&) const = default;
  float length() const { return std::sqrt(x * x + y * y); }
};

struct Rect2 {
  Vec2 pos;
  Vec2 size;
  constexpr Rect2() = default;
  constexpr Rect2(float x, float y, float w, float h) : pos(x, y), size(w, h) {}
  constexpr Rect2(Vec2 p, Vec2 s) : pos(p), size(s) {}
  constexpr Vec2 end() const { return pos + size; }
  constexpr bool has_point(Vec2 p) const {
    return p.x >= pos.x && p.y >= pos.y && p.x < pos.x + size.x && p.y < pos.y + size.y;
  }
  Rect2 intersection(const Rect2& o) const {
    float x0 = std::max(pos.x, o.pos.x), y0 = std::max(pos.y, o.pos.y);
    float x1 = std::min(end().x, o.end().x), y1 = std::min(end().y, o.end().y);
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
  }
  constexpr bool empty() const { return size.x <= 0 || size.y <= 0; }
  constexpr bool operator==(const Rect2&) const = default;
};

/// Linear RGBA in 0..1; components above 1 are allowed (modulate brightening).
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.f) : r(r_), g(g_), b(b_), a(a_) {}
  /// 0xRRGGBB or 0xRRGGBBAA (when `with_alpha`).
  static constexpr Color hex(uint32_t v, bool with_alpha = false) {
    if (with_alpha)
      return {((v >> 24) & 255) / 255.f, ((v >> 16) & 255) / 255.f, ((v >> 8) & 255) / 255.f,
              (v & 255) / 255.f};
    return {((v >> 16) & 255) / 255.f, ((v >> 8) & 255) / 255.f, (v & 255) / 255.f, 1.f};
  }
  constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  constexpr Color with_alpha(float na) const { return {r, g, b, na}; }
  constexpr bool operator==(const Color&) const = default;
  static Color lerp(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
  }
};

/// Whether a player can see what a drawer drew: some of it shows; it paints
/// something, but an opaque fill drawn after it paints over all of it; it
/// paints nothing (nothing at all, or only full transparency).
enum class Sight : uint8_t { Seen, Hidden, Blank };

/// Four sides of a box, in the order margins and borders are listed.
enum class Side : int { Left = 0, Top = 1, Right = 2, Bottom = 3 };

/// Four corners, clockwise from the top left.
enum class Corner : int { TopLeft = 0, TopRight = 1, BottomRight = 2, BottomLeft = 3 };

/// Whole-pixel size (framebuffers, images, windows).
struct Size2i {
  int w = 0, h = 0;
  constexpr bool operator==(const Size2i&) const = default;
};

/// 2D affine transform: p' = (a*x + c*y + tx, b*x + d*y + ty).
/// Composition reads right to left: (A * B).apply(p) == A.apply(B.apply(p)).
struct Transform2D {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  static constexpr Transform2D translation(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
  static constexpr Transform2D scaling(Vec2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
  static Transform2D rotation(float radians) {
    float cs = std::cos(radians), sn = std::sin(radians);
    return {cs, sn, -sn, cs, 0, 0};
  }
  /// Translate to `pos`, then rotate and scale about `pivot` (local coords), the
  /// way a control places its content.
  static Transform2D trs(Vec2 pos, Vec2 scale, float radians, Vec2 pivot) {
    return translation(pos + pivot) * rotation(radians) * scaling(scale) * translation(Vec2{} - pivot);
  }
  constexpr Transform2D operator*(const Transform2D& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  /// Applies only the linear part (directions, sizes).
  constexpr Vec2 apply_vector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  Transform2D inverse() const {
    float det = a * d - b * c;
    if (det == 0) return {};
    float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
  }
  /// True when the transform has no rotation or skew (axis-aligned rects stay rects).
  constexpr bool axis_aligned() const { return b == 0 && c == 0; }
  /// Mean scale factor (for widths of lines, feathering).
  float scale_factor() const { return std::sqrt(std::fabs(a * d - b * c)); }
  /// Bounding box of a transformed rectangle.
  Rect2 apply_rect(const Rect2& r) const {
    Vec2 p[4] = {apply(r.pos), apply({r.end().x, r.pos.y}), apply(r.end()), apply({r.pos.x, r.end().y})};
    float x0 = p[0].x, y0 = p[0].y, x1 = p[0].x, y1 = p[0].y;
    for (auto& q : p) {
      x0 = std::min(x0, q.x);
      y0 = std::min(y0, q.y);
      x1 = std::max(x1, q.x);
      y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
  }
  constexpr bool operator==(const Transform2D&) const = default;
};

}  // namespace tv::gfx
