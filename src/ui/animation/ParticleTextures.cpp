/*
 * Paints 64 x 64 white pictures in which alpha alone carries the shape, one for each entry of a
 * fixed table of groups. group_of reduces a file name or path to a group name; stand_in looks that
 * name up in a cache and, on a miss, runs the group's drawer over every pixel. The cache is the
 * only state shared between calls and sits behind a mutex, while the drawers depend on nothing but
 * position and noise.
 */
#include "ui/animation/ParticleTextures.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "engine/core/Random.h"
#include "engine/gfx/Image.h"

namespace tv::ui {
namespace {

using gfx::Image;
using gfx::Pixel;

constexpr float PI = 3.14159265f;
constexpr int N = ParticleTextures::STAND_IN_SIZE;

// Each drawer gives the coverage (0..1) of a point in -1..1 coordinates.
using Shape = float (*)(float x, float y, float noise);

// Smoothstep: 0 up to edge0, 1 from edge1, level at both ends so a rim shows no crease. The edges
// must differ, since their difference is the divisor.
float smooth(float edge0, float edge1, float v) {
  const float t = std::clamp((v - edge0) / (edge1 - edge0), 0.f, 1.f);
  return t * t * (3 - 2 * t);
}

float soft_disc(float r, float inner, float outer) { return 1.f - smooth(inner, outer, r); }

float star_shape(float x, float y, int points, float sharp) {
  const float r = std::sqrt(x * x + y * y);
  const float a = std::atan2(y, x);
  // |cos| peaks once per arm, so `points` is the number of arms, and a higher `sharp` narrows
  // them. On an arm spike is 1 and the reach 0.97; midway between two arms it is 0 and the reach
  // 0.25.
  const float spike = std::pow(std::fabs(std::cos(a * points / 2.f)), sharp);
  const float reach = 0.25f + 0.72f * spike;
  return soft_disc(r, reach * 0.75f, reach) * (1.f - smooth(0.92f, 1.f, r));
}

Image draw(Shape shape, uint32_t seed) {
  Image img(N, N);
  SeededRng rng(seed);
  for (int py = 0; py < N; ++py) {
    for (int px = 0; px < N; ++px) {
      // Samples pixel centres, so the picture is symmetric: column 0 gives x = -0.984 and column
      // 63 gives +0.984.
      const float x = (px + 0.5f) / N * 2 - 1, y = (py + 0.5f) / N * 2 - 1;
      // Drawn for every pixel, even for shapes that ignore it, so the grain depends only on the
      // seed and the pixel's place in the scan.
      const float noise = float(rng.randf());
      const float a = std::clamp(shape(x, y, noise), 0.f, 1.f);
      img.set_pixel(px, py, Pixel{255, 255, 255, uint8_t(std::lround(a * 255))});
    }
  }
  return img;
}

float smoke(float x, float y, float noise) {
  const float r = std::sqrt(x * x + y * y);
  // The angle is multiplied by a whole number, here and in the other lobed shapes, so the outline
  // meets itself where atan2 jumps from pi to -pi.
  const float wobble = 0.08f * std::sin(std::atan2(y, x) * 5) + 0.05f * (noise - 0.5f);
  return 0.75f * soft_disc(r + wobble, 0.1f, 0.95f);
}
float spark(float x, float y, float) {
  const float r = std::sqrt(x * x + y * y);
  const float core = soft_disc(r, 0.05f, 0.35f);
  const float rays = std::max(soft_disc(std::fabs(x), 0.0f, 0.07f) * soft_disc(std::fabs(y), 0.2f, 1.f),
                              soft_disc(std::fabs(y), 0.0f, 0.07f) * soft_disc(std::fabs(x), 0.2f, 1.f));
  return std::max(core, rays);
}
float dirt(float x, float y, float noise) {
  const float r = std::sqrt(x * x + y * y);
  const float lumps = 0.12f * std::sin(std::atan2(y, x) * 7 + 1.3f) + 0.1f * std::sin(std::atan2(y, x) * 3);
  return soft_disc(r + lumps, 0.45f, 0.8f) * (0.7f + 0.3f * noise);
}
float star(float x, float y, float) { return star_shape(x, y, 5, 6.f); }
float flame(float x, float y, float) {
  // A teardrop: round at the bottom, drawn to a point at the top.
  const float w = 0.55f * std::sqrt(std::max(0.f, (y + 1.f) / 2.f));
  // y grows downwards, so the width shrinks to 0 at y = -1, the tip; the 0.01 floor keeps the
  // division finite there.
  const float body = soft_disc(std::fabs(x) / std::max(w, 0.01f), 0.6f, 1.f);
  return body * soft_disc(std::fabs(y - 0.1f), 0.7f, 0.95f);
}
float slash(float x, float y, float) {
  // Distance from a centre at (0, -0.6): the band at radius 1.1 is an arc whose lowest point is y
  // = 0.5, and its sides fade out with |x|.
  const float r = std::sqrt(x * x + (y + 0.6f) * (y + 0.6f));
  const float band = 1.f - smooth(0.0f, 0.12f, std::fabs(r - 1.1f));
  const float fade = soft_disc(std::fabs(x), 0.3f, 0.95f);
  return band * fade * (y > -0.6f ? 1.f : 0.f);
}
float circle(float x, float y, float) {
  const float r = std::sqrt(x * x + y * y);
  return 1.f - smooth(0.0f, 0.12f, std::fabs(r - 0.78f));
}
float magic(float x, float y, float) { return star_shape(x, y, 8, 10.f); }
float twirl(float x, float y, float) {
  const float r = std::sqrt(x * x + y * y);
  const float a = std::atan2(y, x);
  float best = 1.f;
  for (int turn = 0; turn < 3; ++turn) {
    // One arm wound three times: each turn covers a third of the radius and starts where the last
    // ended. At a = 0 on turn 1 the value is 3 PI / 6 PI = 0.5, so the arm lies at r = 0.475.
    const float spiral = (a + PI + 2 * PI * turn) / (6 * PI);
    best = std::min(best, std::fabs(r - spiral * 0.95f));
  }
  return (1.f - smooth(0.02f, 0.08f, best)) * (1.f - smooth(0.85f, 1.f, r));
}
float flare(float x, float y, float) {
  const float r = std::sqrt(x * x + y * y);
  const float glow = std::pow(std::max(0.f, 1.f - r), 2.2f);
  const float cross = std::max(soft_disc(std::fabs(y), 0.f, 0.05f), soft_disc(std::fabs(x), 0.f, 0.05f)) *
                      (1.f - smooth(0.2f, 1.f, r));
  return std::max(glow, cross * 0.8f);
}
float scorch(float x, float y, float noise) {
  const float r = std::sqrt(x * x + y * y);
  const float edge = 0.15f * std::sin(std::atan2(y, x) * 6 + 0.5f);
  return 0.85f * soft_disc(r + edge, 0.2f, 0.85f) * (0.75f + 0.25f * noise);
}
float coin(float x, float y, float) {
  // A copper cash coin: a disc with a square hole.
  const float r = std::sqrt(x * x + y * y);
  const float disc = soft_disc(r, 0.88f, 0.96f);
  const float hole = std::max(std::fabs(x), std::fabs(y)) < 0.26f ? 0.f : 1.f;
  return disc * hole;
}

struct Group {
  const char* name;
  Shape shape;
};
// Names must contain neither '_' nor '.', because group_of cuts the file name there before
// comparing.
const Group GROUPS[] = {{"smoke", smoke}, {"spark", spark}, {"dirt", dirt},     {"star", star},
                        {"flame", flame}, {"slash", slash}, {"circle", circle}, {"magic", magic},
                        {"twirl", twirl}, {"flare", flare}, {"scorch", scorch}, {"coin", coin}};

}  // namespace

std::string ParticleTextures::packaged(std::string_view file) {
  return std::string(PARTICLE_DIR) + std::string(file);
}

std::string ParticleTextures::group_of(std::string_view file_or_path) {
  std::string_view file = file_or_path.substr(
      file_or_path.rfind('/') == std::string_view::npos ? 0 : file_or_path.rfind('/') + 1);
  const size_t cut = file.find('_');
  // Cuts at the first '_', or at the first '.' if there is none: "a/smoke_03.png" gives "smoke"
  // and "coin.png" gives "coin". The match is exact, so "smoke2_01.png" belongs to no group.
  const std::string_view stem = file.substr(0, cut == std::string_view::npos ? file.find('.') : cut);
  for (const Group& g : GROUPS)
    if (stem == g.name) return g.name;
  return "";
}

gfx::TextureRef ParticleTextures::stand_in(std::string_view group) {
  static std::mutex mutex;
  static std::map<std::string, gfx::TextureRef, std::less<>> made;
  // Held while drawing too, so two threads asking for the same group cannot both make it. Unknown
  // names are not stored and leave the map as it was.
  std::lock_guard<std::mutex> lock(mutex);
  if (auto it = made.find(group); it != made.end()) return it->second;
  for (const Group& g : GROUPS) {
    if (group != g.name) continue;
    gfx::TextureRef tex = gfx::Texture::from_image(draw(g.shape, stable_hash(g.name)));
    made.emplace(std::string(group), tex);
    return tex;
  }
  return nullptr;
}

}  // namespace tv::ui
