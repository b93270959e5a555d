#include "ui/components/world_hub/SceneStandIn.h"

#include <vector>

#include "engine/gfx/Canvas.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {
namespace {

using gfx::Color;
using gfx::Vec2;

void quad(gfx::Canvas& cv, Vec2 a, Vec2 b, Vec2 c, Vec2 d, Color top, Color bottom) {
  const Vec2 p[4] = {a, b, c, d};
  const Color col[4] = {top, top, bottom, bottom};
  cv.draw_polygon(p, col);
}

void band(gfx::Canvas& cv, Vec2 s, float y0, float y1, Color top, Color bottom) {
  quad(cv, {0, s.y * y0}, {s.x, s.y * y0}, {s.x, s.y * y1}, {0, s.y * y1}, top, bottom);
}

void poly(gfx::Canvas& cv, const std::vector<Vec2>& pts, Color c) {
  std::vector<Color> cols(pts.size(), c);
  cv.draw_polygon(pts, cols);
}

// A house front with a roof, seen from the yard or across the manor.
void house(gfx::Canvas& cv, Vec2 at, float w, float h, Color wall, Color roof) {
  cv.draw_rect({at.x, at.y, w, h}, wall);
  poly(cv, {{at.x - w * 0.12f, at.y}, {at.x + w * 0.5f, at.y - h * 0.45f}, {at.x + w * 1.12f, at.y}}, roof);
  cv.draw_rect({at.x + w * 0.4f, at.y + h * 0.45f, w * 0.2f, h * 0.55f},
               UIStyle::COLOR_INK.with_alpha(0.75f));
}

void ridge(gfx::Canvas& cv, Vec2 s, float base, float height, int teeth, int seed, Color c) {
  std::vector<Vec2> pts{{0, s.y * base}};
  for (int i = 0; i <= teeth; ++i) {
    const float x = s.x * float(i) / float(teeth);
    const float k = float((i * 7 + seed * 3) % 5) / 4.f;
    pts.push_back({x, s.y * (base - height * (0.4f + 0.6f * k))});
  }
  pts.push_back({s.x, s.y * base});
  poly(cv, pts, c);
}

}  // namespace

SceneStandIn::SceneStandIn(std::string kind, std::string name)
    : gfx::Control(std::move(name)), kind_(std::move(kind)) {
  set_mouse_filter(gfx::MouseFilter::Ignore);
}

void SceneStandIn::draw(gfx::Canvas& cv) {
  const Vec2 s = size();
  if (s.x <= 1 || s.y <= 1) return;
  if (kind_ == "home_inner") {
    draw_inner(cv, s);
  } else if (kind_ == "manor") {
    draw_manor(cv, s);
  } else if (kind_ == "world") {
    draw_world(cv, s);
  } else {
    draw_outer(cv, s);
  }
  if (dusk_ > 0.01f) cv.draw_rect({0, 0, s.x, s.y}, Color{0.05f, 0.04f, 0.08f, 0.55f * dusk_});
}

void SceneStandIn::draw_inner(gfx::Canvas& cv, Vec2 s) const {
  // Mud walls, a window of dusty light, the kang, the rice jar and the stove.
  band(cv, s, 0, 0.62f, Color::hex(0x3A281C), UIStyle::COLOR_MUD_WALL);
  band(cv, s, 0.62f, 1, Color::hex(0x6B4E36), Color::hex(0x2E2017));
  cv.draw_rect({s.x * 0.36f, s.y * 0.12f, s.x * 0.26f, s.y * 0.14f}, Color::hex(0xD9B77A).with_alpha(0.8f));
  for (int i = 1; i < 4; ++i)
    cv.draw_line({s.x * (0.36f + 0.065f * float(i)), s.y * 0.12f},
                 {s.x * (0.36f + 0.065f * float(i)), s.y * 0.26f}, UIStyle::COLOR_OLD_WOOD, 4);
  quad(cv, {s.x * 0.36f, s.y * 0.26f}, {s.x * 0.62f, s.y * 0.26f}, {s.x * 0.8f, s.y * 0.62f},
       {s.x * 0.2f, s.y * 0.62f}, Color::hex(0xD9B77A).with_alpha(0.18f),
       Color::hex(0xD9B77A).with_alpha(0.02f));
  cv.draw_rect({s.x * 0.05f, s.y * 0.2f, s.x * 0.2f, s.y * 0.24f}, Color::hex(0x241810));   // the door
  cv.draw_rect({0, s.y * 0.52f, s.x * 0.34f, s.y * 0.1f}, Color::hex(0x5A3F2B));            // the kang
  cv.draw_circle({s.x * 0.44f, s.y * 0.43f}, s.x * 0.06f, Color::hex(0x4A3324));            // rice jar
  cv.draw_rect({s.x * 0.78f, s.y * 0.55f, s.x * 0.2f, s.y * 0.13f}, Color::hex(0x4B3526));  // stove
  cv.draw_circle({s.x * 0.88f, s.y * 0.6f}, s.x * 0.035f, Color::hex(0x1C120C));
}

void SceneStandIn::draw_outer(gfx::Canvas& cv, Vec2 s) const {
  band(cv, s, 0, 0.45f, Color::hex(0x5A3A26), Color::hex(0xC08A4E));
  cv.draw_circle({s.x * 0.2f, s.y * 0.3f}, s.x * 0.07f, UIStyle::COLOR_GRAIN_GOLD.with_alpha(0.7f));
  ridge(cv, s, 0.45f, 0.05f, 9, 1, Color::hex(0x6E4B33));
  band(cv, s, 0.45f, 1, UIStyle::COLOR_CRACKED_EARTH, Color::hex(0x3F2C1F));
  house(cv, {s.x * 0.6f, s.y * 0.3f}, s.x * 0.36f, s.y * 0.16f, Color::hex(0x6A4A33), Color::hex(0x35241A));
  cv.draw_circle({s.x * 0.74f, s.y * 0.48f}, s.x * 0.07f, Color::hex(0x4A3324));             // the water jar
  cv.draw_rect({s.x * 0.47f, s.y * 0.54f, s.x * 0.22f, s.y * 0.04f}, Color::hex(0xB89A5E));  // drying grain
  for (int i = 0; i < 7; ++i) {
    const float y = s.y * (0.62f + 0.05f * float(i));
    const float x = s.x * (0.08f + 0.12f * float(i % 4));
    cv.draw_line({x, y}, {x + s.x * 0.1f, y + 5}, UIStyle::COLOR_OLD_WOOD.with_alpha(0.5f), 3);
  }
}

void SceneStandIn::draw_manor(gfx::Canvas& cv, Vec2 s) const {
  band(cv, s, 0, 0.3f, Color::hex(0x4E3424), Color::hex(0xB98650));
  ridge(cv, s, 0.3f, 0.06f, 7, 2, Color::hex(0x5E4330));
  band(cv, s, 0.3f, 1, Color::hex(0x9A7B53), Color::hex(0x4A3424));
  // Fields in rows, then the manor's buildings.
  for (int i = 0; i < 3; ++i)
    quad(cv, {s.x * (0.33f + 0.03f * float(i)), s.y * (0.38f + 0.045f * float(i))},
         {s.x * (0.6f - 0.02f * float(i)), s.y * (0.38f + 0.045f * float(i))},
         {s.x * (0.62f - 0.02f * float(i)), s.y * (0.41f + 0.045f * float(i))},
         {s.x * (0.31f + 0.03f * float(i)), s.y * (0.41f + 0.045f * float(i))}, Color::hex(0x6F7A3E),
         Color::hex(0x55602E));
  const Color wall = Color::hex(0x6A4A33), roof = Color::hex(0x2F2016);
  house(cv, {s.x * 0.04f, s.y * 0.24f}, s.x * 0.18f, s.y * 0.09f, wall, roof);
  house(cv, {s.x * 0.36f, s.y * 0.19f}, s.x * 0.16f, s.y * 0.07f, wall, roof);
  house(cv, {s.x * 0.71f, s.y * 0.24f}, s.x * 0.17f, s.y * 0.08f, wall, roof);
  house(cv, {s.x * 0.7f, s.y * 0.5f}, s.x * 0.2f, s.y * 0.09f, Color::hex(0x5C4030), roof);
  house(cv, {s.x * 0.61f, s.y * 0.33f}, s.x * 0.18f, s.y * 0.08f, Color::hex(0x7A5A3A), roof);
  cv.draw_rect({s.x * 0.02f, s.y * 0.62f, s.x * 0.96f, s.y * 0.012f}, Color::hex(0x3A281C));  // the wall
}

void SceneStandIn::draw_world(gfx::Canvas& cv, Vec2 s) const {
  band(cv, s, 0, 0.28f, Color::hex(0x43302A), Color::hex(0xC9925A));
  ridge(cv, s, 0.28f, 0.1f, 6, 3, Color::hex(0x4D3A30));
  ridge(cv, s, 0.33f, 0.06f, 10, 5, Color::hex(0x6C5038));
  band(cv, s, 0.33f, 1, Color::hex(0xA9875C), Color::hex(0x51392A));
  // The county's walls in the distance, the back mountain, the dry riverbed.
  cv.draw_rect({s.x * 0.58f, s.y * 0.28f, s.x * 0.16f, s.y * 0.04f}, Color::hex(0x3C2A20));
  poly(cv, {{s.x * 0.7f, s.y * 0.43f}, {s.x * 0.83f, s.y * 0.3f}, {s.x * 0.98f, s.y * 0.43f}},
       Color::hex(0x3F2E24));
  std::vector<Vec2> river;
  for (int i = 0; i <= 12; ++i) {
    const float t = float(i) / 12.f;
    river.push_back({s.x * (0.1f + 0.8f * t), s.y * (0.7f - 0.25f * t + 0.03f * float(i % 2))});
  }
  cv.draw_polyline(river, Color::hex(0xD8BE8A).with_alpha(0.8f), 18);
}

}  // namespace tv::ui
