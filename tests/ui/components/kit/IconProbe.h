#pragma once
// Looking at drawn icons: each painted alone over the card paper, the way a
// page shows it, and a small perceptual hash that tells two pictures apart
// the way an eye does (coarse shape and colour, not single pixels).

#include <algorithm>
#include <bitset>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/gfx/Control.h"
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

/// Colours in coarse buckets over every pixel of `img` in `where` (its pixels).
inline size_t bucket_count(const gfx::Image& img, gfx::Rect2 where) {
  std::set<int> buckets;
  for (int y = std::max(0, int(where.pos.y)); y < std::min(img.height(), int(where.pos.y + where.size.y));
       ++y)
    for (int x = std::max(0, int(where.pos.x)); x < std::min(img.width(), int(where.pos.x + where.size.x));
         ++x) {
      const gfx::Pixel p = img.pixel(x, y);
      buckets.insert((p.r / 16) << 8 | (p.g / 16) << 4 | (p.b / 16));
    }
  return buckets.size();
}

/// Whether a page's screenshot holds a drawn picture (many colours, not a disc of two) over `where`, in the
/// screenshot's pixels.
inline bool picture_drawn_at(const std::string& screenshot, gfx::Rect2 where) {
  const auto img = gfx::Image::load(screenshot);
  if (!img) return false;
  // A character on a disc with its ring and soft edges comes to about 23 buckets, a drawn thing to 34 or
  // more.
  return bucket_count(*img, where) >= 28;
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

namespace tv::ui::test {

/// A picture's place on a page, named for a failure's message.
struct IconPlace {
  std::string what;
  gfx::Rect2 where;
};

/// Whether no two of the places show alike pictures (a small perceptual hash apart).
inline bool all_differ(const std::string& screenshot, const std::vector<IconPlace>& places,
                       size_t bound = 8) {
  std::vector<std::bitset<192>> hashes;
  for (const IconPlace& p : places) hashes.push_back(colour_hash(cut(screenshot, p.where)));
  for (size_t i = 0; i < hashes.size(); ++i)
    for (size_t j = i + 1; j < hashes.size(); ++j)
      if ((hashes[i] ^ hashes[j]).count() < bound) return false;
  return true;
}

}  // namespace tv::ui::test

namespace tv::ui::test {

/// Every control under `root` called `name`, in tree order.
inline std::vector<gfx::Control*> controls_named(const tv::Node* root, std::string_view name) {
  std::vector<gfx::Control*> out;
  if (root == nullptr) return out;
  for (tv::Node* child : root->get_children()) {
    if (child->name() == name)
      if (auto* c = dynamic_cast<gfx::Control*>(child)) out.push_back(c);
    for (gfx::Control* c : controls_named(child, name)) out.push_back(c);
  }
  return out;
}

}  // namespace tv::ui::test
