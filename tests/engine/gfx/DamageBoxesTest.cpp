// The pixels a partial redraw mends: every damaged box lands in some mended
// rectangle (a box left out stays stale on screen), no pixel is mended twice,
// and a scatter of boxes comes down to a few rectangles.

#include "engine/gfx/DamageBoxes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/gfx/App.h"

namespace tv::gfx {
namespace {

constexpr Size2i kFb{1000, 1000};

struct BoxCase {
  const char* name;
  std::vector<Rect2> boxes;
  // The rectangles mended, in any order; nullopt: only the rules below hold.
  std::optional<std::vector<PixelRect>> mended;
  size_t max_rects = 16;
  Transform2D view{};
  // At most this many pixels mended in all (0: no bound).
  int64_t most_pixels = 0;
};

std::vector<PixelRect> sorted(std::vector<PixelRect> v) {
  std::sort(v.begin(), v.end(), [](const PixelRect& a, const PixelRect& b) {
    return std::tie(a.x, a.y, a.w, a.h) < std::tie(b.x, b.y, b.w, b.h);
  });
  return v;
}

std::string str(const std::vector<PixelRect>& v) {
  std::string s;
  for (const PixelRect& r : v)
    s += "{" + std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.w) + "," +
         std::to_string(r.h) + "} ";
  return s;
}

std::vector<Rect2> scatter(int n) {
  std::vector<Rect2> out;
  for (int i = 0; i < n; ++i)
    out.push_back({40.f + 90.f * float(i % 10), 40.f + 300.f * float(i / 10), 20, 20});
  return out;
}

TEST(DamageBoxesTest, EveryDamagedPixelIsMendedOnceInFewRectangles) {
  const std::vector<BoxCase> cases = {
      {"two overlapping boxes become one covering both",
       {{100, 100, 100, 100}, {150, 150, 100, 100}},
       std::vector<PixelRect>{{99, 99, 152, 152}}},
      {"disjoint boxes stay apart",
       {{100, 100, 50, 50}, {400, 400, 50, 50}},
       std::vector<PixelRect>{{99, 99, 52, 52}, {399, 399, 52, 52}}},
      {"a box inside another adds nothing",
       {{150, 150, 20, 20}, {100, 100, 200, 200}},
       std::vector<PixelRect>{{99, 99, 202, 202}}},
      {"boxes sharing an edge merge through the spare pixel",
       {{100, 100, 50, 50}, {150, 100, 50, 50}},
       std::vector<PixelRect>{{99, 99, 102, 52}}},
      {"rectangles that only touch once rounded stay apart",
       {{100, 100, 50, 50}, {152, 100, 50, 50}},
       std::vector<PixelRect>{{99, 99, 52, 52}, {151, 99, 52, 52}}},
      {"a chain merges link by link whatever the order",
       {{220, 220, 50, 50}, {100, 100, 50, 50}, {180, 180, 50, 50}, {140, 140, 50, 50}},
       std::vector<PixelRect>{{99, 99, 172, 172}}},
      {"a merge that reaches a box already passed takes it too",
       {{100, 100, 20, 20}, {300, 100, 20, 20}, {110, 100, 200, 5}},
       std::vector<PixelRect>{{99, 99, 222, 22}}},
      {"fractions round outwards", {{10.3f, 10.6f, 5, 5}}, std::vector<PixelRect>{{9, 9, 8, 8}}},
      {"the view scales design boxes to pixels",
       {{100, 100, 100, 100}},
       std::vector<PixelRect>{{49, 49, 52, 52}},
       16,
       Transform2D::scaling({0.5f, 0.5f})},
      {"boxes are clipped to the framebuffer and one off it is dropped",
       {{-20, -20, 50, 50}, {2000, 2000, 10, 10}, {980, 500, 50, 10}},
       std::vector<PixelRect>{{0, 0, 31, 31}, {979, 499, 21, 12}}},
      {"a third of the screen or more is drawn whole", {{0, 0, 600, 600}}, std::vector<PixelRect>{}},
      {"more boxes than allowed merge down to the limit", scatter(20), std::nullopt, 4},
      {"thirty sparks merge down to the limit", scatter(30), std::nullopt, 16},
      {"a hundred sparks crowded in a corner merge down to the limit",
       [] {
         std::vector<Rect2> v;
         for (int i = 0; i < 100; ++i) v.push_back({float(37 * i % 400), float(53 * i % 400), 6, 6});
         return v;
       }(),
       std::nullopt, 16},
      {"hundreds of sparks snap to tiles first",
       [] {
         std::vector<Rect2> v;
         for (int i = 0; i < 600; ++i) v.push_back({float(37 * i % 500), float(53 * i % 500), 5, 5});
         return v;
       }(),
       std::nullopt, 32},
      // Each spark is 10 x 10 once rounded out, 10 000 pixels in all: grouping
      // them by tiles, or by unions that swallow their neighbours, mends
      // twenty times that.
      {"a hundred sparks over the screen mend under ten times their pixels",
       [] {
         std::vector<Rect2> v;
         for (int i = 0; i < 100; ++i)
           v.push_back({100.f + float(71 * i % 800), 200.f + float(67 * i % 600), 8, 8});
         return v;
       }(),
       std::nullopt,
       32,
       {},
       100000},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<PixelRect> got = damaged_pixels(c.boxes, c.view, kFb, c.max_rects);
    if (c.mended) {
      EXPECT_EQ(sorted(got), sorted(*c.mended)) << str(got);
      if (c.mended->empty()) continue;
    } else {
      ASSERT_FALSE(got.empty()) << "drawn whole";
    }
    EXPECT_LE(got.size(), c.max_rects);
    if (c.most_pixels > 0) {
      int64_t pixels = 0;
      for (const PixelRect& r : got) pixels += r.area();
      EXPECT_LE(pixels, c.most_pixels) << str(got);
    }
    // Each pixel a box touches is mended, and by one rectangle only.
    std::vector<int> hits(size_t(kFb.w) * kFb.h, 0);
    for (const PixelRect& r : got)
      for (int y = std::max(0, r.y); y < std::min(kFb.h, r.y + r.h); ++y)
        for (int x = std::max(0, r.x); x < std::min(kFb.w, r.x + r.w); ++x) ++hits[size_t(y) * kFb.w + x];
    int missed = 0, twice = 0;
    for (int h : hits) twice += h > 1;
    for (const Rect2& b : c.boxes) {
      const Rect2 p = c.view.apply_rect(b);
      for (int y = std::max(0, int(p.pos.y)); y < std::min(kFb.h, int(p.end().y)); ++y)
        for (int x = std::max(0, int(p.pos.x)); x < std::min(kFb.w, int(p.end().x)); ++x)
          missed += hits[size_t(y) * kFb.w + x] == 0;
    }
    EXPECT_EQ(missed, 0) << str(got);
    EXPECT_EQ(twice, 0) << str(got);
  }
}

// The rectangles shown are the mended ones merged further by what a shown
// rectangle costs: a pair joins where its union adds fewer pixels than that,
// sparks far apart stay apart (merged down to a count they would span the
// page), and never more than the limit.
TEST(DamageBoxesTest, ShownRectanglesMergeOnlyWhereAUnionCostsLessThanARectangle) {
  struct Case {
    const char* name;
    std::vector<PixelRect> mended;
    size_t max_rects;
    int64_t rect_cost;
    std::vector<PixelRect> shown;
  };
  const std::vector<Case> cases = {
      {"neighbours whose union adds 100 pixels join",
       {{0, 0, 10, 10}, {20, 0, 10, 10}},
       64,
       1500,
       {{0, 0, 30, 10}}},
      {"sparks 400 pixels apart stay apart",
       {{0, 0, 10, 10}, {400, 0, 10, 10}, {0, 400, 10, 10}},
       64,
       1500,
       {{0, 0, 10, 10}, {400, 0, 10, 10}, {0, 400, 10, 10}}},
      {"past the limit the cheapest pair joins whatever it costs",
       {{0, 0, 10, 10}, {400, 0, 10, 10}, {0, 600, 10, 10}},
       2,
       1500,
       {{0, 0, 410, 10}, {0, 600, 10, 10}}},
      {"without a cost only the limit merges",
       {{0, 0, 10, 10}, {20, 0, 10, 10}},
       64,
       0,
       {{0, 0, 10, 10}, {20, 0, 10, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<PixelRect> got = merged_rects(c.mended, kFb, c.max_rects, c.rect_cost);
    EXPECT_EQ(sorted(got), sorted(c.shown)) << str(got);
  }
}

// The menu's motes spread over the window, each mended in its own box: each
// rectangle shown is a flush and a round trip to the display server, so they
// are shown in a few rectangles that gather rows of them, not one each, and
// never as the whole window.
TEST(DamageBoxesTest, MotesOverTheWholeWindowAreShownInAFewRectangles) {
  constexpr Size2i kWindow{1012, 1800};
  std::vector<PixelRect> motes;
  for (int row = 0; row < 8; ++row)
    for (int col = 0; col < 8; ++col) motes.push_back({20 + 126 * col, 30 + 225 * row, 40, 40});
  const std::vector<PixelRect> shown = merged_rects(motes, kWindow, App::kMaxShownRects, App::kShownRectCost);
  EXPECT_LE(shown.size(), 16u) << str(shown);
  int64_t pixels = 0;
  for (const PixelRect& r : shown) pixels += r.area();
  EXPECT_LT(pixels, kWindow.w * kWindow.h / 4) << str(shown);
  for (const PixelRect& m : motes)
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const PixelRect& r) {
      return r.x <= m.x && r.y <= m.y && r.x + r.w >= m.x + m.w && r.y + r.h >= m.y + m.h;
    })) << "a mote's box is shown";
}

}  // namespace
}  // namespace tv::gfx
