#include "ui/components/farm/FarmStandInArt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "engine/gfx/Image.h"
#include "ui/components/kit/StandInPainter.h"
#include "ui/components/kit/StandInPicture.h"

namespace tv::ui {
namespace {

// The strip's corners as fractions of the slot: narrower at the far edge.
constexpr std::array<std::array<float, 2>, 4> CORNERS = {
    {{0.14f, 0.1f}, {0.86f, 0.1f}, {0.97f, 0.9f}, {0.03f, 0.9f}}};
constexpr float SOFT_EDGE = 4.f;
constexpr float SELECTION_BAND = 9.f;
constexpr int SCALE_DOWN = 2;  // half the design size is plenty for a stand-in

// Distance in pixels inside the convex strip (negative outside).
float inside_distance(float x, float y, float w, float h) {
  float best = 1e9f;
  for (size_t i = 0; i < CORNERS.size(); ++i) {
    const auto& a = CORNERS[i];
    const auto& b = CORNERS[(i + 1) % CORNERS.size()];
    const float ax = a[0] * w, ay = a[1] * h, bx = b[0] * w, by = b[1] * h;
    const float ex = bx - ax, ey = by - ay;
    const float len = std::sqrt(ex * ex + ey * ey);
    if (len <= 0) continue;
    // Clockwise corners: the inside lies to the right of each edge.
    const float d = ((x - ax) * ey - (y - ay) * ex) / len * -1.f;
    best = std::min(best, d);
  }
  return best;
}

uint8_t byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }

// The kit's repeatable noise, one number per pixel and kind.
float hash01(int x, int y, int salt) { return StandInPainter::noise(salt * 7919 + y, x); }

gfx::Pixel pixel(float r, float g, float b, float a) { return {byte(r), byte(g), byte(b), byte(a)}; }

gfx::Image make(FarmStandInArt::Kind kind, int w, int h) {
  using K = FarmStandInArt::Kind;
  gfx::Image img(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const float d = inside_distance(x + 0.5f, y + 0.5f, static_cast<float>(w), static_cast<float>(h));
      const float a = std::clamp(d / SOFT_EDGE, 0.f, 1.f);
      const float n = hash01(x, y, static_cast<int>(kind));
      const float v = static_cast<float>(y) / static_cast<float>(std::max(1, h));
      gfx::Pixel p{};
      switch (kind) {
        case K::Mask:
          p = pixel(1, 1, 1, a);
          break;
        case K::Dry:
          // Cracked pale earth: a few dark cracks over a dusty fill.
          p = n > 0.965f ? pixel(0.36f, 0.27f, 0.19f, a) : pixel(0.62f + n * 0.06f, 0.5f, 0.36f, a * 0.92f);
          break;
        case K::Tilled: {
          // Furrows across the strip, darker toward the near edge.
          const bool ridge = static_cast<int>(v * 9.f) % 2 == 0;
          const float shade = ridge ? 0.48f : 0.34f;
          p = pixel(shade + n * 0.05f, shade * 0.72f, shade * 0.5f, a);
          break;
        }
        case K::Wet:
          p = pixel(0.16f, 0.17f, 0.2f, a * (0.5f + n * 0.12f));
          break;
        case K::Ash:
          p = n > 0.55f ? pixel(0.78f, 0.76f, 0.72f, a * 0.75f) : pixel(0.55f, 0.53f, 0.5f, a * 0.3f);
          break;
        case K::Selection:
          p = d > 0 && d < SELECTION_BAND / SCALE_DOWN ? pixel(0.92f, 0.78f, 0.3f, 0.95f) : pixel(0, 0, 0, 0);
          break;
        case K::Stream: {
          // A falling ribbon of water, brightest at its middle.
          const float u = static_cast<float>(x) / static_cast<float>(std::max(1, w));
          const float centre = 0.35f + 0.3f * v;
          const float band = 1.f - std::abs(u - centre) / 0.12f;
          p = pixel(0.6f, 0.8f, 1.f, std::clamp(band, 0.f, 1.f) * 0.85f);
          break;
        }
        case K::Noise:
          p = pixel(n, n, n, 1);
          break;
      }
      img.set_pixel(x, y, p);
    }
  }
  return img;
}

}  // namespace

gfx::TextureRef FarmStandInArt::picture(Kind kind, int width, int height) {
  const int w = kind == Kind::Noise ? 64 : std::max(8, width / SCALE_DOWN);
  const int h = kind == Kind::Noise ? 64 : std::max(8, height / SCALE_DOWN);
  // Kept in the kit's one cache of drawn pictures, beside the scenes.
  const std::string key = "farm_plot|" + std::to_string(static_cast<int>(kind)) + '|' + std::to_string(w) +
                          'x' + std::to_string(h);
  return StandInPicture::cached(key, [&] { return make(kind, w, h); });
}

float FarmStandInArt::shape_alpha(float u, float v, int width, int height) {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  return std::clamp(inside_distance(u * w, v * h, w, h) / SOFT_EDGE, 0.f, 1.f);
}

}  // namespace tv::ui
