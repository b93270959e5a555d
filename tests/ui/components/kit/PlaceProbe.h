#pragma once
// Looking at drawn buildings and places as a page shows them: painted at a
// box's size (not only a square) over the card paper.

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "engine/gfx/Image.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/components/kit/StandInPainter.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui::test {

/// `key` painted at width x height over the card paper.
inline gfx::Image picture_on_paper(const std::string& key, int width, int height,
                                   const Value& params = Value()) {
  StandInPainter p{float(width), float(height), 1.f};
  StandInIcons::paint(key, params, p);
  const gfx::Image painted = p.image();
  gfx::Image out(painted.width(), painted.height());
  const gfx::Color paper = UIStyle::COLOR_CARD_PAPER;
  for (int y = 0; y < painted.height(); ++y)
    for (int x = 0; x < painted.width(); ++x) {
      const gfx::Pixel s = painted.pixel(x, y);
      const float a = s.a / 255.f;
      auto mix = [a](uint8_t c, float under) {
        return uint8_t(std::lround(c * a + under * 255.f * (1 - a)));
      };
      out.set_pixel(x, y, {mix(s.r, paper.r), mix(s.g, paper.g), mix(s.b, paper.b), 255});
    }
  return out;
}

/// The share of a part of the picture (fractions) left clear, painted nowhere.
inline float clear_share(const std::string& key, int width, int height, gfx::Rect2 part,
                         const Value& params = Value()) {
  StandInPainter p{float(width), float(height), 1.f};
  StandInIcons::paint(key, params, p);
  const gfx::Image img = p.image();
  int clear = 0, n = 0;
  for (int y = int(part.pos.y * img.height()); y < int((part.pos.y + part.size.y) * img.height()); ++y)
    for (int x = int(part.pos.x * img.width()); x < int((part.pos.x + part.size.x) * img.width()); ++x) {
      ++n;
      if (img.pixel(x, y).a < 8) ++clear;
    }
  return n == 0 ? 1.f : float(clear) / float(n);
}

/// What a player sees of `c`: the screen drawn to <build>/screens/<shot>.png, cut to `c`'s box.
inline gfx::Image seen_picture(ScreenHarness& h, const gfx::Control* c, const std::string& shot) {
  const auto img = c == nullptr ? std::nullopt : gfx::Image::load(h.screenshot(shot));
  if (!img) return gfx::Image(1, 1);
  const float px = float(img->width()) / h.viewport().viewport_size().x;
  const gfx::Rect2 r = c->global_rect();
  const int x0 = std::clamp(int(r.pos.x * px), 0, img->width() - 1);
  const int y0 = std::clamp(int(r.pos.y * px), 0, img->height() - 1);
  const int w = std::clamp(int(r.size.x * px), 1, img->width() - x0);
  const int hh = std::clamp(int(r.size.y * px), 1, img->height() - y0);
  gfx::Image out(w, hh);
  for (int y = 0; y < hh; ++y)
    for (int x = 0; x < w; ++x) out.set_pixel(x, y, img->pixel(x0 + x, y0 + y));
  return out;
}

}  // namespace tv::ui::test
