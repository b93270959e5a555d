/*
 * Reduces damaged boxes to a short list of pixel rectangles that do not overlap. damaged_pixels()
 * maps boxes through the view, pads and clips them, and passes them to merged_rects(), which first
 * joins what overlaps and then merges the cheapest pairs. The result can cover more pixels than
 * went in, but does not lose any of them.
 */
#include "engine/gfx/DamageBoxes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tv::gfx {

namespace {
// Past this many boxes they first snap to tiles, to keep the merge cheap.
constexpr size_t kTileAbove = 256;
}  // namespace

std::vector<PixelRect> merged_rects(std::vector<PixelRect> rects, Size2i fb, size_t max_rects,
                                    int64_t rect_cost) {
  auto overlap = [](const PixelRect& a, const PixelRect& b) {
    // Rectangles that only share an edge do not overlap: x 0 with width 10 and x 10 stay apart.
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
  };
  auto merged = [](const PixelRect& a, const PixelRect& b) {
    int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return PixelRect{x0, y0, x1 - x0, y1 - y0};
  };
  auto merge_overlapping = [&] {
    // A rectangle that has grown may now reach one it was already compared with, so passes repeat
    // until one merges nothing.
    for (bool again = true; again;) {
      again = false;
      for (size_t i = 0; i < rects.size(); ++i)
        for (size_t j = i + 1; j < rects.size();) {
          if (overlap(rects[i], rects[j])) {
            rects[i] = merged(rects[i], rects[j]);
            // The last rectangle fills the gap, so j stays where it is to test the one moved in.
            rects[j] = rects.back();
            rects.pop_back();
            again = true;
          } else {
            ++j;
          }
        }
    }
  };
  if (rects.size() > kTileAbove) {
    // Many: each to the tiles it touches, then rows of tiles run together.
    constexpr int kTile = 16;
    // Rounded up so that a partial last tile counts: a width of 100 needs 7 tiles.
    const int tw = (fb.w + kTile - 1) / kTile, th = (fb.h + kTile - 1) / kTile;
    std::vector<char> tiles(size_t(tw) * size_t(th), 0);
    // Tile indices are not checked here, so rectangles must be non-empty and lie inside fb, as
    // those from damaged_pixels() do. One at x 30 with width 5 marks columns 30 / 16 = 1 to 34 /
    // 16 = 2.
    for (const PixelRect& r : rects)
      for (int ty = r.y / kTile; ty <= (r.y + r.h - 1) / kTile; ++ty)
        for (int tx = r.x / kTile; tx <= (r.x + r.w - 1) / kTile; ++tx) tiles[size_t(ty) * tw + tx] = 1;
    rects.clear();
    for (int ty = 0; ty < th; ++ty)
      for (int tx = 0; tx < tw;) {
        if (!tiles[size_t(ty) * tw + tx]) {
          ++tx;
          continue;
        }
        int end = tx;
        while (end < tw && tiles[size_t(ty) * tw + end]) ++end;
        const int x0 = tx * kTile, y0 = ty * kTile;
        // The last column and row of tiles can reach past fb, so the run is cut back to it.
        rects.push_back({x0, y0, std::min(fb.w, end * kTile) - x0, std::min(fb.h, y0 + kTile) - y0});
        tx = end;
      }
    // A run right under one of the same span grows it.
    std::vector<PixelRect> stacked;
    for (const PixelRect& r : rects) {
      auto above = std::find_if(stacked.begin(), stacked.end(), [&](const PixelRect& s) {
        return s.x == r.x && s.w == r.w && s.y + s.h == r.y;
      });
      if (above != stacked.end()) {
        above->h += r.h;
      } else {
        stacked.push_back(r);
      }
    }
    rects = std::move(stacked);
  }
  merge_overlapping();
  // While there are more than allowed, or a pair's union adds fewer pixels
  // than a rectangle of its own costs, the pair whose union adds the fewest
  // pixels becomes one. Each keeps its cheapest partner, so a merge looks
  // again only at the ones it touched; a union that reaches others swallows
  // them, so the rectangles never overlap.
  const size_t n = rects.size();
  std::vector<char> alive(n, 1);
  std::vector<int64_t> best_cost(n, INT64_MAX);
  std::vector<size_t> best_with(n, n);
  // Counts the pixels a union covers beyond its two parts, which is exact only while they do not
  // overlap. Two 10 by 10 boxes at x 0 and x 15 unite to 25 by 10, adding 250 - 200 = 50.
  auto added = [&](size_t i, size_t j) {
    return merged(rects[i], rects[j]).area() - rects[i].area() - rects[j].area();
  };
  auto find_best = [&](size_t i) {
    best_cost[i] = INT64_MAX;
    best_with[i] = n;
    for (size_t j = 0; j < n; ++j)
      if (j != i && alive[j]) {
        const int64_t c = added(i, j);
        if (c < best_cost[i]) best_cost[i] = c, best_with[i] = j;
      }
  };
  for (size_t i = 0; i < n; ++i) find_best(i);
  for (size_t count = n; count > 1;) {
    size_t bi = n;
    for (size_t i = 0; i < n; ++i)
      if (alive[i] && best_with[i] < n && (bi == n || best_cost[i] < best_cost[bi])) bi = i;
    // Above max_rects the cheapest pair merges whatever it costs. Within the limit a rect_cost of
    // 0 ends the loop at once, since joining separate rectangles never adds fewer than 0 pixels.
    if (bi == n || (count <= max_rects && best_cost[bi] >= rect_cost)) break;
    std::vector<size_t> gone{best_with[bi]};
    rects[bi] = merged(rects[bi], rects[best_with[bi]]);
    alive[best_with[bi]] = 0;
    --count;
    for (bool again = true; again;) {
      again = false;
      for (size_t k = 0; k < n; ++k)
        if (k != bi && alive[k] && overlap(rects[bi], rects[k])) {
          rects[bi] = merged(rects[bi], rects[k]);
          alive[k] = 0;
          --count;
          gone.push_back(k);
          again = true;
        }
    }
    find_best(bi);
    for (size_t k = 0; k < n; ++k) {
      if (!alive[k] || k == bi) continue;
      // A stored partner that grew or was swallowed makes the stored cost stale, so the whole
      // search runs again. For the others, only the grown rectangle can offer a new, cheaper
      // union.
      if (best_with[k] == bi || std::find(gone.begin(), gone.end(), best_with[k]) != gone.end()) {
        find_best(k);
      } else if (const int64_t c = added(k, bi); c < best_cost[k]) {
        best_cost[k] = c, best_with[k] = bi;
      }
    }
  }
  std::vector<PixelRect> kept;
  for (size_t i = 0; i < n; ++i)
    if (alive[i]) kept.push_back(rects[i]);
  rects = std::move(kept);
  return rects;
}

std::vector<PixelRect> damaged_pixels(const std::vector<Rect2>& boxes, const Transform2D& view, Size2i fb,
                                      size_t max_rects) {
  std::vector<PixelRect> rects;
  for (const Rect2& b : boxes) {
    const Rect2 p = view.apply_rect(b);
    // Rounds outwards, adds one pixel on each side and then clips: 10.4 to 20.2 becomes 9 to 22. A
    // box with no pixels left inside fb is dropped.
    int x0 = std::max(0, int(std::floor(p.pos.x)) - 1), y0 = std::max(0, int(std::floor(p.pos.y)) - 1);
    int x1 = std::min(fb.w, int(std::ceil(p.end().x)) + 1),
        y1 = std::min(fb.h, int(std::ceil(p.end().y)) + 1);
    if (x1 > x0 && y1 > y0) rects.push_back({x0, y0, x1 - x0, y1 - y0});
  }
  rects = merged_rects(std::move(rects), fb, max_rects, 0);
  int64_t area = 0;
  for (const PixelRect& r : rects) area += r.area();
  // An empty result stands both for no damage inside fb and for damage over more than a third of
  // it. At 300 by 100, an area of 10000 is still returned as rectangles and 10001 is not.
  if (rects.empty() || area * 3 > int64_t(fb.w) * fb.h) return {};
  return rects;
}

}  // namespace tv::gfx
