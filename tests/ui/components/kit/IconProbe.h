#pragma once
// Looking at drawn icons: each painted alone over the card paper, the way a
// page shows it, and a small perceptual hash that tells two pictures apart
// the way an eye does (coarse shape and colour, not single pixels).

#include <algorithm>
#include <bitset>
#include <cmath>
#include <string>

#include "engine/gfx/Image.h"
#include "ui/components/kit/PictureProbe.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/components/kit/StandInPainter.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui::test {

/// `key` painted at side x side over the card paper.
inline gfx::Image icon_on_paper(const std::string& key, int side = 128, const Value& params = Value()) {
  StandInPainter p{float(side), float(side), 1.f};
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

/// An 8 x 8 average hash of the light and of the two colour axes an eye sees (red against green, blue
/// against yellow), 192 bits: a cell is set when it is above the picture's mean on that axis, so a change
/// of shape and a change of colour both move bits.
inline std::bitset<192> colour_hash(const gfx::Image& img) {
  double cell[3][64] = {};
  double mean[3] = {};
  for (int cy = 0; cy < 8; ++cy)
    for (int cx = 0; cx < 8; ++cx) {
      const int x0 = cx * img.width() / 8, x1 = (cx + 1) * img.width() / 8;
      const int y0 = cy * img.height() / 8, y1 = (cy + 1) * img.height() / 8;
      double sum[3] = {};
      int n = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
          const gfx::Pixel p = img.pixel(x, y);
          sum[0] += (p.r + p.g + p.b) / 3.0;
          sum[1] += double(p.r) - p.g;
          sum[2] += p.b - (p.r + p.g) / 2.0;
          ++n;
        }
      for (int c = 0; c < 3; ++c) {
        cell[c][cy * 8 + cx] = sum[c] / std::max(1, n);
        mean[c] += cell[c][cy * 8 + cx] / 64.0;
      }
    }
  std::bitset<192> bits;
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 64; ++i) bits[size_t(c * 64 + i)] = cell[c][i] > mean[c];
  return bits;
}

}  // namespace tv::ui::test

namespace tv::ui::test {

/// Whether a page's screenshot holds a drawn picture (many colours, not a disc of two) over `where`, in the
/// screenshot's pixels.
inline bool picture_drawn_at(const std::string& screenshot, gfx::Rect2 where) {
  const auto img = gfx::Image::load(screenshot);
  if (!img) return false;
  const float w = float(img->width()), h = float(img->height());
  // A character on a disc with its ring and soft edges comes to about 20 buckets; a drawn thing to 40 or
  // more.
  return colour_count(*img, {where.pos.x / w, where.pos.y / h, where.size.x / w, where.size.y / h}) >= 30;
}

}  // namespace tv::ui::test

namespace tv::ui::test {

/// The part of a page's screenshot over `where` (the screenshot's pixels).
inline gfx::Image cut(const std::string& screenshot, gfx::Rect2 where) {
  const auto img = gfx::Image::load(screenshot);
  if (!img) return gfx::Image(1, 1);
  const int x0 = std::clamp(int(where.pos.x), 0, img->width() - 1);
  const int y0 = std::clamp(int(where.pos.y), 0, img->height() - 1);
  const int w = std::clamp(int(where.size.x), 1, img->width() - x0);
  const int h = std::clamp(int(where.size.y), 1, img->height() - y0);
  gfx::Image out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.set_pixel(x, y, img->pixel(x0 + x, y0 + y));
  return out;
}

}  // namespace tv::ui::test
