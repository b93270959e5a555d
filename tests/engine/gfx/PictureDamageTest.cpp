// Where two pictures differ, told by boxes: what one paints and the other
// does not, anywhere in the drawing order (a moved box, a spark that came or
// went, a picture repainted), less what an opaque fill drawn after it paints
// over; and whether a player can see what one drawer drew at all.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/gfx/Canvas.h"
#include "engine/gfx/DrawList.h"
#include "engine/gfx/StyleBox.h"
#include "engine/gfx/Texture.h"

namespace tv::gfx {
namespace {

using Draw = std::function<void(Canvas&)>;

// The triangles are worked out from this list and both are passed on together, so the pair must
// stay matched.
struct Picture {
  DrawList list;
  PictureTriangles triangles;
};

Picture picture(const Draw& draw) {
  Picture p;
  Canvas canvas(p.list);
  draw(canvas);
  // Taken only once drawing is done, since triangles from a half-filled list would miss the later
  // commands.
  p.triangles = picture_triangles(p.list);
  return p;
}

const Color kPaper{0.85f, 0.78f, 0.62f, 1};
const Color kInk{0.1f, 0.08f, 0.05f, 1};
// At alpha 0.6 this lets what is below show through, so unlike kPaper and kInk it can never hide a
// change.
const Color kVeil{0, 0, 0, 0.6f};

// A page: paper, a translucent band, a few lines of boxes.
void page(Canvas& c) {
  c.draw_rect({0, 0, 1080, 1920}, kPaper);
  c.draw_rect({0, 300, 1080, 400}, Color{0.3f, 0.2f, 0.1f, 0.6f});
  // The boxes start every 120 units from y 800 to 1400 and are 80 tall, so the last ends at 1480
  // and a spark at y 1500 lies on bare paper.
  for (int i = 0; i < 6; ++i) c.draw_rect({60, 800 + 120.f * float(i), 960, 80}, Color{0.7f, 0.6f, 0.4f, 1});
}
void spark(Canvas& c, Vec2 at) { c.draw_rect({at.x, at.y, 20, 20}, Color{1, 0.6f, 0.1f, 0.95f}); }
// Even at alpha 1 the rounded corners leave small areas where the page shows, so the panel does
// not cover its whole rectangle.
void rounded_panel(Canvas& c, Rect2 r, float alpha) {
  StyleBoxFlat box;
  box.bg_color = Color{0.2f, 0.15f, 0.1f, alpha};
  box.set_corner_radius_all(40);
  c.draw_style_box(box, r);
}
// Only pixel (3, 3) takes the given alpha: 255 makes the whole picture opaque, 0 leaves a single
// hole in it.
TextureRef picture_texture(uint8_t alpha) {
  Image img(8, 8);
  img.fill(Pixel{40, 90, 160, 255});
  img.set_pixel(3, 3, Pixel{40, 90, 160, alpha});
  return Texture::from_image(std::move(img));
}

struct DamageCase {
  const char* name;
  Draw before, after;
  // nullopt: only a whole redraw is sure; empty: the same pixels; else the
  // places that must be redrawn, and the most area the boxes may take.
  std::optional<std::vector<Rect2>> changed;
  // Keeps an answer that is correct but wasteful, such as the whole page, from passing. It is not
  // read when changed is nullopt or empty.
  float most_area = 0;
  Transform2D view{};
};

// Each point may lie in a different box, so a place split between several boxes still counts, and
// points on a box's edge are inside.
bool covered(const std::vector<Rect2>& boxes, const Rect2& r) {
  // Every corner and the centre of `r` lies in some box.
  const Vec2 points[] = {r.pos, {r.end().x, r.pos.y}, {r.pos.x, r.end().y}, r.end(), r.pos + r.size * 0.5f};
  for (const Vec2& p : points) {
    bool in = false;
    for (const Rect2& b : boxes)
      in = in || (p.x >= b.pos.x && p.y >= b.pos.y && p.x <= b.end().x && p.y <= b.end().y);
    if (!in) return false;
  }
  return true;
}

TEST(PictureDamageTest, OnlyWhatOnePicturePaintsAndTheOtherDoesNotIsRedrawn) {
  // The drawing lambdas hold these textures by reference, so both must outlive the list of cases.
  const TextureRef opaque = picture_texture(255);
  const TextureRef holed = picture_texture(0);
  const std::vector<DamageCase> cases = {
      {"the same picture", page, page, std::vector<Rect2>{}},
      {"a spark comes over the page", page,
       [](Canvas& c) {
         page(c);
         spark(c, {400, 1500});
       },
       std::vector<Rect2>{{400, 1500, 20, 20}}, 20 * 20},
      {"a spark goes",
       [](Canvas& c) {
         page(c);
         spark(c, {400, 1500});
         spark(c, {700, 200});
       },
       [](Canvas& c) {
         page(c);
         spark(c, {700, 200});
       },
       std::vector<Rect2>{{400, 1500, 20, 20}}, 20 * 20},
      {"a spark comes between the page's layers, under its last boxes", [](Canvas& c) { page(c); },
       [](Canvas& c) {
         c.draw_rect({0, 0, 1080, 1920}, kPaper);
         // The same commands as page() with one spark slipped in after the paper. The later
         // commands move down the list unchanged, and they must not be reported just for that. The
         // band over the spark is translucent, so the spark shows.
         spark(c, {500, 500});
         c.draw_rect({0, 300, 1080, 400}, Color{0.3f, 0.2f, 0.1f, 0.6f});
         for (int i = 0; i < 6; ++i)
           c.draw_rect({60, 800 + 120.f * float(i), 960, 80}, Color{0.7f, 0.6f, 0.4f, 1});
       },
       std::vector<Rect2>{{500, 500, 20, 20}}, 20 * 20},
      {"a spark moves: where it was and where it is",
       [](Canvas& c) {
         page(c);
         spark(c, {100, 1500});
       },
       [](Canvas& c) {
         page(c);
         // The two places overlap, yet the limit of 800 leaves room for one 20 x 20 box each.
         spark(c, {104, 1490});
       },
       std::vector<Rect2>{{100, 1500, 20, 20}, {104, 1490, 20, 20}}, 2 * 20 * 20},
      {"two overlapping boxes change places in the order",
       [](Canvas& c) {
         page(c);
         c.draw_rect({200, 200, 100, 100}, kInk);
         c.draw_rect({250, 250, 100, 100}, Color{0.8f, 0.1f, 0.1f, 1});
       },
       [](Canvas& c) {
         // Both pictures hold the same boxes, so only the shared square from 250 to 300 changes
         // colour. The limit of 20000 still allows both boxes to be redrawn whole.
         page(c);
         c.draw_rect({250, 250, 100, 100}, Color{0.8f, 0.1f, 0.1f, 1});
         c.draw_rect({200, 200, 100, 100}, kInk);
       },
       std::vector<Rect2>{{250, 250, 50, 50}}, 2 * 100 * 100},
      {"a spark moves under an opaque card drawn after it: nothing to redraw",
       [](Canvas& c) {
         page(c);
         spark(c, {300, 1200});
         // The card spans x 100 to 900 and y 1000 to 1600, so it covers the spark both before and
         // after the move.
         c.draw_rect({100, 1000, 800, 600}, kInk);
       },
       [](Canvas& c) {
         page(c);
         spark(c, {330, 1230});
         c.draw_rect({100, 1000, 800, 600}, kInk);
       },
       std::vector<Rect2>{}},
      {"... under a veil that lets it show: redrawn",
       [](Canvas& c) {
         page(c);
         spark(c, {300, 1200});
         c.draw_rect({100, 1000, 800, 600}, kVeil);
       },
       [](Canvas& c) {
         page(c);
         spark(c, {330, 1230});
         c.draw_rect({100, 1000, 800, 600}, kVeil);
       },
       std::vector<Rect2>{{300, 1200, 20, 20}, {330, 1230, 20, 20}}, 2 * 20 * 20},
      {"... inside an opaque rounded panel: nothing",
       [](Canvas& c) {
         page(c);
         spark(c, {400, 1300});
         rounded_panel(c, {100, 1000, 800, 600}, 1);
       },
       [](Canvas& c) {
         page(c);
         spark(c, {420, 1310});
         rounded_panel(c, {100, 1000, 800, 600}, 1);
       },
       std::vector<Rect2>{}},
      {"... at the panel's rounded corner, where the page shows: redrawn",
       [](Canvas& c) {
         page(c);
         // The corner's arc has radius 40 around (140, 1040). The point (100, 1000) is about 57
         // away from that centre, so the spark's corner lies outside the fill and stays visible.
         spark(c, {100, 1000});
         rounded_panel(c, {100, 1000, 800, 600}, 1);
       },
       [](Canvas& c) {
         page(c);
         spark(c, {102, 1002});
         rounded_panel(c, {100, 1000, 800, 600}, 1);
       },
       std::vector<Rect2>{{100, 1000, 22, 22}}, 2 * 22 * 22},
      {"... under a card cut short by its clip: redrawn where the clip ends",
       [](Canvas& c) {
         page(c);
         spark(c, {300, 1200});
         // The clip cuts the card off at y 1210. The spark spans 1200 to 1220, so its top half is
         // hidden and its lower 10 units show, which is the least that has to be redrawn.
         c.push_clip_rect({0, 0, 1080, 1210});
         c.draw_rect({100, 1000, 800, 600}, kInk);
         c.pop_clip_rect();
       },
       [](Canvas& c) {
         page(c);
         spark(c, {300, 1202});
         c.push_clip_rect({0, 0, 1080, 1210});
         c.draw_rect({100, 1000, 800, 600}, kInk);
         c.pop_clip_rect();
       },
       std::vector<Rect2>{{300, 1210, 20, 10}}, 2 * 20 * 22},
      {"... under an opaque picture: nothing",
       [&](Canvas& c) {
         page(c);
         spark(c, {300, 1200});
         c.draw_texture_rect(opaque, {100, 1000, 800, 600});
       },
       [&](Canvas& c) {
         page(c);
         spark(c, {330, 1230});
         c.draw_texture_rect(opaque, {100, 1000, 800, 600});
       },
       std::vector<Rect2>{}},
      {"... under a picture with a clear pixel: redrawn",
       [&](Canvas& c) {
         page(c);
         spark(c, {300, 1200});
         // Stretched to 800 x 600, the clear pixel covers x 400 to 500, to the right of both
         // sparks. They must be redrawn all the same: one clear pixel is enough to stop the whole
         // picture from counting as cover.
         c.draw_texture_rect(holed, {100, 1000, 800, 600});
       },
       [&](Canvas& c) {
         page(c);
         spark(c, {330, 1230});
         c.draw_texture_rect(holed, {100, 1000, 800, 600});
       },
       std::vector<Rect2>{{300, 1200, 20, 20}, {330, 1230, 20, 20}}, 2 * 20 * 20},
      {"on a window at half the design's size: the card still hides it",
       [](Canvas& c) {
         page(c);
         spark(c, {300, 1200});
         c.draw_rect({100, 1000, 800, 600}, kInk);
       },
       [](Canvas& c) {
         page(c);
         spark(c, {330, 1230});
         c.draw_rect({100, 1000, 800, 600}, kInk);
       },
       std::vector<Rect2>{}, 0, Transform2D::scaling({0.5f, 0.5f})},
      {"a spark at the very edge of the card that hides the rest: redrawn",
       [](Canvas& c) {
         page(c);
         // The spark spans x 90 to 110 and the card begins at 100, so only the left 10 units can
         // be seen.
         spark(c, {90, 1200});
         c.draw_rect({100, 1000, 800, 600}, kInk);
       },
       [](Canvas& c) {
         page(c);
         spark(c, {91, 1200});
         c.draw_rect({100, 1000, 800, 600}, kInk);
       },
       std::vector<Rect2>{{90, 1200, 10, 20}}, 2 * 21 * 20},
      {"a spark faded out whole moves: nothing to redraw",
       [](Canvas& c) {
         page(c);
         c.push_modulate({1, 1, 1, 0});
         spark(c, {300, 1200});
         c.pop_modulate();
       },
       [](Canvas& c) {
         page(c);
         // Alpha 0 multiplies into what is drawn until the pop, so the spark is recorded but
         // paints nothing in either place.
         c.push_modulate({1, 1, 1, 0});
         spark(c, {330, 1230});
         c.pop_modulate();
       },
       std::vector<Rect2>{}},
      {"a corner that is no finite number: only a whole redraw is sure", page,
       [](Canvas& c) {
         page(c);
         // A NaN compares false with everything, so no box can be trusted to bound this rectangle
         // and the answer has to be nullopt.
         c.draw_rect({NAN, 10, 20, 20}, kInk);
       },
       std::nullopt},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Picture a = picture(c.before);
    const Picture b = picture(c.after);
    const auto damage = picture_damage(a.list, a.triangles, b.list, b.triangles, c.view);
    if (!c.changed) {
      EXPECT_FALSE(damage.has_value());
      continue;
    }
    ASSERT_TRUE(damage.has_value());
    if (c.changed->empty()) {
      // The message is built only when the check fails, which means the list has a box, so front()
      // is valid there.
      EXPECT_TRUE(damage->empty()) << damage->size() << " boxes, the first at " << damage->front().pos.x
                                   << "," << damage->front().pos.y;
      continue;
    }
    float area = 0;
    // Overlapping boxes are counted twice, so a pile of redundant boxes also runs into the limit.
    for (const Rect2& box : *damage) area += box.size.x * box.size.y;
    EXPECT_LE(area, c.most_area);
    for (const Rect2& r : *c.changed) EXPECT_TRUE(covered(*damage, r)) << "at " << r.pos.x << "," << r.pos.y;
  }
}

TEST(PictureDamageTest, APictureRepaintedInPlaceRedrawsWhereItIsDrawnOnly) {
  const TextureRef tex = picture_texture(255);
  auto draw = [&](Canvas& c) {
    page(c);
    c.draw_texture_rect(tex, {200, 1400, 64, 64});
  };
  // This must be recorded before the repaint. Both recordings use the same commands and the same
  // texture, so the change of pixels is all that can set them apart.
  const Picture a = picture(draw);
  tex->image().fill(Pixel{0, 255, 0, 255});
  tex->mark_dirty();
  const Picture b = picture(draw);
  const auto damage = picture_damage(a.list, a.triangles, b.list, b.triangles, {});
  ASSERT_TRUE(damage.has_value());
  ASSERT_FALSE(damage->empty()) << "the picture's pixels changed";
  // The picture covers 200 to 264 across and 1400 to 1464 down. A box reaching past that would
  // redraw parts of the page that did not change.
  for (const Rect2& box : *damage) {
    EXPECT_GE(box.pos.x, 200);
    EXPECT_GE(box.pos.y, 1400);
    EXPECT_LE(box.end().x, 264);
    EXPECT_LE(box.end().y, 1464);
  }
}

// What one drawer drew, recorded as the viewport records a control that
// animates only its picture.
struct Watched {
  const char* name;
  // Drawn in this order; only what stream adds is judged, with over deciding whether it is hidden.
  Draw under, stream, over;
  Sight sight;
};

TEST(PictureDamageTest, WhatADrawerDrewIsSeenHiddenUnderAnOpaqueFillOrBlank) {
  auto sparks = [](Canvas& c) {
    // Five sparks in a row, covering x 300 to 480 and y 1200 to 1220.
    for (int i = 0; i < 5; ++i) spark(c, {300 + 40.f * float(i), 1200});
  };
  const std::vector<Watched> cases = {
      {"sparks over the page", page, sparks, [](Canvas&) {}, Sight::Seen},
      {"sparks under an opaque page", page, sparks,
       [](Canvas& c) {
         c.draw_rect({0, 0, 1080, 1920}, kPaper);
       },
       Sight::Hidden},
      {"sparks under a page with a window over them", page, sparks,
       [](Canvas& c) {
         // The two fills leave a gap from y 1100 to 1210, so only the top 10 units of the sparks
         // show. Being partly visible is enough to count as seen.
         c.draw_rect({0, 0, 1080, 1100}, kPaper);
         c.draw_rect({0, 1210, 1080, 710}, kPaper);
       },
       Sight::Seen},
      {"sparks under a veil", page, sparks,
       [](Canvas& c) {
         c.draw_rect({0, 0, 1080, 1920}, kVeil);
       },
       Sight::Seen},
      {"sparks faded out whole", page,
       [](Canvas& c) {
         // Nothing covers these sparks, but at alpha 0 they paint nothing, so the answer is Blank
         // and not Hidden.
         c.push_modulate({1, 1, 1, 0});
         for (int i = 0; i < 5; ++i) spark(c, {300 + 40.f * float(i), 1200});
         c.pop_modulate();
       },
       [](Canvas&) {}, Sight::Blank},
      {"nothing drawn at all", page, [](Canvas&) {}, [](Canvas&) {}, Sight::Blank},
  };
  for (const Watched& c : cases) {
    SCOPED_TRACE(c.name);
    DrawList list;
    Canvas canvas(list);
    c.under(canvas);
    // The index count before and after the stream marks which indices it added. When it draws
    // nothing the two are equal, and that empty range must come out as Blank.
    const auto from = uint32_t(list.indices.size());
    c.stream(canvas);
    const auto to = uint32_t(list.indices.size());
    c.over(canvas);
    // Compared as ints so that a failure prints plain numbers for the two values.
    EXPECT_EQ(int(sight_of(list, picture_triangles(list), from, to, {})), int(c.sight));
  }
}

}  // namespace
}  // namespace tv::gfx
