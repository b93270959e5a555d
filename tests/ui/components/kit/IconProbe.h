#pragma once
// Looking at drawn icons: each painted alone over the card paper, the way a
// page shows it, and a small perceptual hash that tells two pictures apart
// the way an eye does (coarse shape and colour, not single pixels).

#include <bitset>
#include <cmath>
#include <string>

#include "engine/gfx/Image.h"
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
