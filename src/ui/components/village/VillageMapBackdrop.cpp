#include "ui/components/village/VillageMapBackdrop.h"

#include "engine/gfx/Canvas.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {

using gfx::Color;
using gfx::Vec2;

VillageMapBackdrop::VillageMapBackdrop(std::string name) : Control(std::move(name)) {
  set_mouse_filter(gfx::MouseFilter::Ignore);
}

void VillageMapBackdrop::draw(gfx::Canvas& cv) {
  const Vec2 s = size();
  if (s.x <= 1 || s.y <= 1) return;
  auto at = [&](float x, float y) { return Vec2{x * s.x, y * s.y}; };
  // Ground, warmer towards the south where the sun bakes it.
  const Vec2 ground[4] = {{0, 0}, {s.x, 0}, {s.x, s.y}, {0, s.y}};
  const Color shades[4] = {Color::hex(0x8A7250), Color::hex(0x8A7250), Color::hex(0xA68559),
                           Color::hex(0xA68559)};
  cv.draw_polygon(ground, shades);
  // Cracks in the dry earth.
  for (int i = 0; i < 26; ++i) {
    const float x = float((i * 37) % 100) / 100.f, y = float((i * 53) % 100) / 100.f;
    cv.draw_line(at(x, y), at(x + 0.04f, y + 0.015f), Color::hex(0x6E5A3E).with_alpha(0.6f), 2);
    cv.draw_line(at(x + 0.04f, y + 0.015f), at(x + 0.05f, y + 0.04f), Color::hex(0x6E5A3E).with_alpha(0.6f),
                 2);
  }
  // Field strips on the west slope.
  for (int i = 0; i < 5; ++i)
    cv.draw_rect({s.x * 0.06f, s.y * (0.36f + 0.035f * float(i)), s.x * 0.3f, s.y * 0.022f},
                 Color::hex(i % 2 ? 0x6F6A3A : 0x7C6A3C));
  // Lanes joining the yards.
  const Color lane = Color::hex(0xC4A877).with_alpha(0.85f);
  const float w = s.x * 0.035f;
  cv.draw_line(at(0.5f, 0.05f), at(0.5f, 0.95f), lane, w);
  cv.draw_line(at(0.12f, 0.25f), at(0.9f, 0.45f), lane, w * 0.8f);
  cv.draw_line(at(0.15f, 0.65f), at(0.88f, 0.6f), lane, w * 0.8f);
  // The dry well.
  cv.draw_circle(at(0.16f, 0.22f), s.x * 0.045f, Color::hex(0x5A4634));
  cv.draw_circle(at(0.16f, 0.22f), s.x * 0.028f, Color::hex(0x1E1711));
  // Dead trees.
  for (Vec2 p : {at(0.82f, 0.12f), at(0.08f, 0.55f), at(0.92f, 0.78f)}) {
    cv.draw_line(p, p + Vec2{0, -s.y * 0.04f}, Color::hex(0x3E2A1F), 5);
    cv.draw_line(p + Vec2{0, -s.y * 0.03f}, p + Vec2{s.x * 0.02f, -s.y * 0.05f}, Color::hex(0x3E2A1F), 3);
  }
  // The fence line round the south of the manor.
  const Color fence = Color::hex(0x553A28);
  cv.draw_line(at(0.04f, 0.8f), at(0.96f, 0.8f), fence, 6);
  for (int i = 0; i <= 24; ++i) {
    const Vec2 p = at(0.04f + 0.0383f * float(i), 0.8f);
    cv.draw_line(p + Vec2{0, -14}, p + Vec2{0, 10}, fence, 5);
  }
}

}  // namespace tv::ui
