#pragma once
// Reading a picture the way a player looks at it: is it more than a flat box,
// and is there something of a given colour where a thing must stand.

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/gfx/Image.h"
#include "engine/gfx/Types.h"

namespace tv::ui::test {

/// A place in the picture (fractions of its size) and the colour of what is painted there.
struct Mark {
  const char* what;
  float x0, y0, x1, y1;
  gfx::Color color;
  float tolerance = 0.12f;
};

inline float colour_distance(gfx::Pixel p, gfx::Color c) {
  const float dr = p.r / 255.f - c.r, dg = p.g / 255.f - c.g, db = p.b / 255.f - c.b;
  return std::sqrt(dr * dr + dg * dg + db * db);
}

/// Whether some pixel inside the mark's place is within its tolerance of its colour.
inline bool holds(const gfx::Image& img, const Mark& m) {
  const int x0 = int(m.x0 * img.width()), x1 = int(m.x1 * img.width());
  const int y0 = int(m.y0 * img.height()), y1 = int(m.y1 * img.height());
  for (int y = std::max(0, y0); y < std::min(img.height(), y1); ++y)
    for (int x = std::max(0, x0); x < std::min(img.width(), x1); ++x)
      if (colour_distance(img.pixel(x, y), m.color) < m.tolerance) return true;
  return false;
}

/// Colours in coarse buckets over a part of the picture (fractions): a flat box has one or two, a scene
/// dozens.
inline size_t colour_count(const gfx::Image& img, gfx::Rect2 part = {0, 0, 1, 1}) {
  std::set<int> buckets;
  const int x0 = int(part.pos.x * img.width()), x1 = int((part.pos.x + part.size.x) * img.width());
  const int y0 = int(part.pos.y * img.height()), y1 = int((part.pos.y + part.size.y) * img.height());
  for (int y = std::max(0, y0); y < std::min(img.height(), y1); y += 3)
    for (int x = std::max(0, x0); x < std::min(img.width(), x1); x += 3) {
      const gfx::Pixel p = img.pixel(x, y);
      buckets.insert((p.r / 16) << 8 | (p.g / 16) << 4 | (p.b / 16));
    }
  return buckets.size();
}

inline float mean_light(const gfx::Image& img) {
  double sum = 0;
  int n = 0;
  for (int y = 0; y < img.height(); y += 4)
    for (int x = 0; x < img.width(); x += 4) {
      const gfx::Pixel p = img.pixel(x, y);
      sum += (p.r + p.g + p.b) / (3.0 * 255.0);
      ++n;
    }
  return float(sum / std::max(1, n));
}

}  // namespace tv::ui::test
