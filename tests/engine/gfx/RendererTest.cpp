// Renders small scenes offscreen and checks the pixels a player would see.

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <vector>

#include "GfxTestSupport.h"
#include "engine/gfx/Effects.h"
#include "engine/gfx/TextureCache.h"

namespace tv::gfx {
namespace {

using test::color_near;
using test::describe;
using test::gfx_env;

const Color kBlack{0, 0, 0, 1};
const Color kRed{1, 0, 0, 1};
const Color kGreen{0, 1, 0, 1};
const Color kBlue{0, 0, 1, 1};

TextureRef solid_texture(int w, int h, Pixel p) {
  Image img(w, h);
  img.fill(p);
  return Texture::from_image(std::move(img));
}

struct PixelCase {
  const char* name;
  int x, y;
  Color expected;
};

void expect_pixels(const Image& img, const std::vector<PixelCase>& cases, int tol = 12) {
  for (const auto& c : cases)
    EXPECT_TRUE(color_near(img.pixel(c.x, c.y), c.expected, tol))
        << c.name << " at (" << c.x << "," << c.y << ") is " << describe(img.pixel(c.x, c.y));
}

TEST(RendererTest, RoundedBoxShowsBorderAtEdgeAndBackgroundOutsideCorner) {
  TV_REQUIRE_GL();
  DrawList list;
  Canvas canvas(list);
  StyleBoxFlat box;
  box.bg_color = kRed;
  box.border_color = kBlue;
  box.border_width = {8, 0, 4, 4};  // left thick, no top border
  box.set_corner_radius_all(20);
  canvas.draw_style_box(StyleBox{box}, {20, 20, 160, 100});
  Image img = gfx_env().render(list, {200, 140});
  expect_pixels(img, {
                         {"centre fill", 100, 70, kRed},
                         {"left border", 23, 70, kBlue},
                         {"right border", 177, 70, kBlue},
                         {"bottom border", 100, 117, kBlue},
                         {"top edge has no border", 100, 21, kRed},
                         {"outside the rounded corner", 22, 22, kBlack},
                         {"outside the bottom-right corner", 177, 117, kBlack},
                         {"left of the box", 10, 70, kBlack},
                     });
  // Along the top-left corner's diagonal, just inside the arc: border colour.
  Pixel arc = img.pixel(27, 27);
  EXPECT_GT(arc.b, 150) << describe(arc);
}

TEST(RendererTest, ShadowDarkensBelowTheBoxOnly) {
  TV_REQUIRE_GL();
  DrawList list;
  Canvas canvas(list);
  StyleBoxFlat box;
  box.bg_color = kGreen;
  box.shadow_size = 10;
  box.shadow_offset = {0, 12};
  box.shadow_color = {1, 1, 1, 1};  // white shadow on black shows clearly
  canvas.draw_style_box(StyleBox{box}, {40, 20, 120, 60});
  Image img = gfx_env().render(list, {200, 140});
  expect_pixels(img, {{"box", 100, 50, kGreen}, {"far away", 5, 5, kBlack}});
  EXPECT_GT(img.pixel(100, 85).r, 120) << "shadow under the box " << describe(img.pixel(100, 85));
  EXPECT_LT(img.pixel(100, 12).r, 40) << "no shadow above " << describe(img.pixel(100, 12));
}

TEST(RendererTest, ClipRectIsRespectedUnderTransform) {
  TV_REQUIRE_GL();
  DrawList list;
  Canvas canvas(list);
  canvas.push_translate({10, 10});
  canvas.push_clip_rect({0, 0, 50, 40});
  canvas.draw_rect({-10, -10, 200, 200}, kGreen);
  canvas.pop_clip_rect();
  canvas.pop_transform();
  canvas.draw_rect({150, 150, 10, 10}, kRed);  // after the pop: unclipped
  Image img = gfx_env().render(list, {200, 200});
  expect_pixels(img,
                {
                    {"inside clip", 30, 30, kGreen},
                    {"left of clip", 5, 30, kBlack},
                    {"right of clip", 62, 30, kBlack},
                    {"below clip", 30, 52, kBlack},
                    {"drawn after pop", 155, 155, kRed},
                },
                0);
  EXPECT_EQ(test::ink_bounds(img, kBlack), Rect2(10, 10, 150, 150));
}

TEST(RendererTest, ModulateAboveOneBrightens) {
  TV_REQUIRE_GL();
  TextureRef grey = solid_texture(4, 4, {100, 100, 100, 255});
  DrawList list;
  Canvas canvas(list);
  canvas.draw_texture_rect(grey, {0, 0, 20, 20});
  canvas.push_modulate({2, 2, 2, 1});
  canvas.draw_texture_rect(grey, {20, 0, 20, 20});
  canvas.draw_rect({40, 0, 20, 20}, {0.2f, 0.2f, 0.2f, 1});
  canvas.pop_modulate();
  Image img = gfx_env().render(list, {60, 20});
  EXPECT_NEAR(img.pixel(10, 10).r, 100, 2);
  EXPECT_NEAR(img.pixel(30, 10).r, 200, 2);
  EXPECT_NEAR(img.pixel(50, 10).r, 102, 2);
}

TEST(RendererTest, SameTextureQuadsDrawInOneCallAndUploadOnce) {
  TV_REQUIRE_GL();
  TextureRef tex = solid_texture(8, 8, {255, 255, 255, 255});
  DrawList list;
  Canvas canvas(list);
  for (int i = 0; i < 100; ++i) {
    canvas.draw_texture_rect(tex, {float(i % 10) * 10, float(i / 10) * 10, 8, 8}, {}, kBlue);
    if (i % 10 == 0) canvas.draw_rect({0, float(i), 2, 2}, kRed);  // untextured fits the batch
  }
  Image img = gfx_env().render(list, {100, 100});
  EXPECT_EQ(gfx_env().renderer().draw_calls_last_frame(), 1);
  EXPECT_EQ(gfx_env().renderer().texture_uploads_last_frame(), 1);
  EXPECT_TRUE(color_near(img.pixel(95, 95), kBlue));

  gfx_env().render(list, {100, 100});
  EXPECT_EQ(gfx_env().renderer().texture_uploads_last_frame(), 0) << "nothing changed: no upload";

  tex->image().set_pixel(0, 0, {0, 0, 0, 255});
  tex->mark_dirty(0, 0, 1, 1);
  gfx_env().render(list, {100, 100});
  EXPECT_EQ(gfx_env().renderer().texture_uploads_last_frame(), 1);

  TextureRef other = solid_texture(8, 8, {255, 255, 255, 255});
  canvas.draw_texture_rect(other, {0, 0, 4, 4});
  canvas.set_blend(BlendMode::Additive);
  canvas.draw_rect({0, 0, 4, 4}, kRed);
  gfx_env().render(list, {100, 100});
  EXPECT_EQ(gfx_env().renderer().draw_calls_last_frame(), 3) << "texture change and blend change split";
}

// Two windows, as a test binary or a second app has: a GL name means
// something only in the context that made it.
TEST(RendererTest, ATextureUploadedByARendererThatHasGoneIsDrawnByTheNext) {
  TV_REQUIRE_GL();
  TextureRef green = solid_texture(4, 4, {0, 255, 0, 255});
  TextureRef doomed = solid_texture(4, 4, {0, 0, 255, 255});
  DrawList list;
  Canvas canvas(list);
  canvas.draw_texture_rect(green, {0, 0, 16, 16});
  {
    Window other;
    WindowConfig cfg;
    cfg.offscreen = true;
    cfg.size = {32, 32};
    ASSERT_TRUE(other.create(cfg)) << other.error();
    Renderer r;
    ASSERT_TRUE(r.init());
    DrawList both;
    Canvas c2(both);
    c2.draw_texture_rect(green, {0, 0, 16, 16});
    c2.draw_texture_rect(doomed, {16, 0, 16, 16});
    RenderParams p;
    p.framebuffer = {32, 32};
    r.render(both, p);
    doomed.reset();  // its name belongs to the context that goes with `other`
  }
  gfx_env().window().make_current();
  Image img = gfx_env().render(list, {16, 16});
  expect_pixels(img, {{"drawn again in this context", 8, 8, kGreen}});
  EXPECT_EQ(gfx_env().renderer().texture_uploads_last_frame(), 1);
}

TEST(RendererTest, AdditiveBlendAndZIndexOrder) {
  TV_REQUIRE_GL();
  DrawList list;
  Canvas canvas(list);
  canvas.draw_rect({0, 0, 40, 20}, kRed);
  canvas.set_blend(BlendMode::Additive);
  canvas.draw_rect({0, 0, 20, 20}, kGreen);
  canvas.set_blend(BlendMode::Alpha);
  canvas.set_z_index(5);
  canvas.draw_rect({40, 0, 20, 20}, kBlue);  // recorded first, drawn last
  canvas.set_z_index(0);
  canvas.draw_rect({40, 0, 40, 20}, kGreen);
  canvas.set_canvas_layer(-1);
  canvas.draw_rect({0, 0, 80, 20}, {1, 1, 1, 1});  // lower layer: under everything
  Image img = gfx_env().render(list, {80, 20});
  expect_pixels(img,
                {
                    {"red + green added", 10, 10, {1, 1, 0, 1}},
                    {"red alone", 30, 10, kRed},
                    {"z 5 over z 0", 50, 10, kBlue},
                    {"z 0 part", 70, 10, kGreen},
                },
                2);
}

TEST(RendererTest, ShapesCoverWhereExpected) {
  TV_REQUIRE_GL();
  DrawList list;
  Canvas canvas(list);
  canvas.draw_circle({30, 30}, 19.7f, kRed);
  canvas.draw_ring({100, 30}, 10, 20, kGreen);
  canvas.draw_arc({170, 30}, 16, 0.f, 3.14159f, kBlue, 6);  // lower half (y grows down)
  canvas.draw_line({10, 80}, {190, 80}, kRed, 4);
  canvas.draw_dashed_line({10, 100}, {190, 100}, kGreen, 4, 10);
  std::vector<Vec2> ell = {{10, 120}, {60, 120}, {60, 130}, {20, 130}, {20, 180}, {10, 180}};  // concave L
  std::vector<Color> one = {kBlue};
  canvas.draw_polygon(ell, one);
  Image img = gfx_env().render(list, {200, 200});
  expect_pixels(img, {
                         {"disc centre", 30, 30, kRed},
                         {"outside disc corner", 13, 13, kBlack},
                         {"ring hole", 100, 30, kBlack},
                         {"ring body", 115, 30, kGreen},
                         {"arc bottom", 170, 46, kBlue},
                         {"arc not on top", 170, 14, kBlack},
                         {"line", 100, 80, kRed},
                         {"line edge clear", 100, 85, kBlack},
                         {"first dash", 15, 100, kGreen},
                         {"first gap", 25, 100, kBlack},
                         {"polygon arm", 40, 125, kBlue},
                         {"polygon stem", 15, 170, kBlue},
                         {"polygon notch", 40, 160, kBlack},
                     });
  // Anti-aliased disc edge: some pixel on the rim is between the colours.
  Pixel rim = img.pixel(30, 10);
  EXPECT_TRUE(rim.r > 20 && rim.r < 235) << describe(rim);
}

TEST(RendererTest, DiscsDrawnByThemselvesMatchDiscsDrawnBesideArcs) {
  // A batch of whole discs draws with a program that leaves the arc's cut
  // out; a disc in a batch with an arc draws with the one that has it. Both
  // must paint a disc's pixels alike, soft edges and halos over each other too.
  TV_REQUIRE_GL();
  auto discs = [](bool with_arc) {
    DrawList list;
    Canvas canvas(list);
    canvas.draw_rect({0, 0, 120, 60}, Color{0.2f, 0.1f, 0.05f, 1});
    for (int step = 0; step < 4; ++step)
      canvas.draw_circle({40.3f, 30.6f}, 7.1f * (1 + 0.6f * float(step)),
                         Color{0.9f, 0.7f, 0.3f, 0.3f * float(4 - step) / 4.f});
    canvas.draw_circle({40.3f, 30.6f}, 2.9f, Color{0.9f, 0.7f, 0.3f, 0.8f});
    canvas.draw_circle({95.5f, 20.2f}, 3.3f, Color{0.4f, 0.3f, 0.1f, 0.5f});
    // Far from the discs, in the same batch: the whole ring program draws them.
    if (with_arc) canvas.draw_arc({100, 52}, 4, 0.f, 1.5f, kBlue, 2);
    return gfx_env().render(list, {120, 60});
  };
  const Image alone = discs(false), beside = discs(true);
  ASSERT_EQ(alone.width(), beside.width());
  int unlike = 0;
  for (int y = 0; y < 45; ++y)
    for (int x = 0; x < 120; ++x) {
      const Pixel a = alone.pixel(x, y), b = beside.pixel(x, y);
      unlike += a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a;
    }
  EXPECT_EQ(unlike, 0);
  EXPECT_GT(alone.pixel(40, 30).r, alone.pixel(5, 5).r) << "the discs are drawn";
}

// Glow stacks as the menu draws them (a mote's four halos and core, a spark's
// core and halo; gold, or ink at three quarters; from the faintest shown to
// the brightest at full power), each apart from the others, over a
// background of every shade; `set` picks which of them.
struct GlowStacks {
  static constexpr Size2i kSize{480, 320};
  static constexpr int kSets = 8;
  static void background(Canvas& canvas) {
    const Vec2 quad[4] = {{0, 0}, {480, 0}, {480, 320}, {0, 320}};
    const Color shades[4] = {{0, 0, 0, 1}, {1, 1, 1, 1}, {0.1f, 0.35f, 1, 1}, {1, 0.55f, 0, 0.4f}};
    canvas.draw_polygon(quad, shades);
  }
  template <class Draw>
  static void each(int set, Draw&& draw) {
    const float alphas[] = {0.011f, 0.02f, 0.035f, 0.06f, 0.09f, 0.13f, 0.167f, 0.32f};
    const Color colours[] = {{0.84f, 0.64f, 0.3f, 1}, {0.36f, 0.24f, 0.14f, 0.75f}, {1, 1, 1, 1}};
    for (int row = 0; row < 4; ++row)
      for (int col = 0; col < 6; ++col) {
        const int i = set * 24 + row * 6 + col;
        const Vec2 centre{40.3f + 80.f * float(col) + 0.17f * float(i % 7), 40.6f + 80.f * float(row)};
        const bool mote = i % 5 < 3;
        // The largest mote's outer halo, 2.8 times 13, stays inside its cell.
        const float r =
            mote ? 4.f + std::fmod(float(i) * 1.37f, 9.05f) : 1.2f + std::fmod(float(i) * 0.77f, 4.3f);
        const float a = mote ? std::min(alphas[i % 8], 0.167f) : alphas[(i + set) % 8];
        const Color c = colours[i % 3].with_alpha(colours[i % 3].a * a);
        if (mote) {
          Canvas::Disc d[5];
          for (int step = 0; step < 4; ++step)
            d[step] = {r * (1 + 0.6f * float(step)), float(4 - step) / 4.f * 0.35f};
          d[4] = {0.4f * r, 1.f};
          draw(centre, c, std::span<const Canvas::Disc>(d));
        } else {
          const Canvas::Disc d[2] = {{r, 1.f}, {1.5f * r, 0.25f}};
          draw(centre, c, std::span<const Canvas::Disc>(d));
        }
      }
  }
  // Separately: each disc by draw_circle; in one pass: draw_discs; around its
  // quad: what draw_discs would draw beyond its quad, on a frame round it.
  enum class Way { Separately, InOnePass, AroundItsQuad };
  // `view` is a uniform scale, the pixels a design unit; `local` the stacks' own transform.
  static Image render(int set, Way way, bool opaque, Transform2D view, Transform2D local = {}) {
    DrawList list;
    Canvas canvas(list);
    canvas.set_text_raster_scale(view.a);
    if (opaque) background(canvas);
    each(set, [&](Vec2 centre, Color c, std::span<const Canvas::Disc> discs) {
      if (way != Way::Separately) {
        const size_t before = list.vertices.size();
        canvas.push_transform(local);
        canvas.draw_discs(centre, c, discs);
        canvas.pop_transform();
        if (way == Way::AroundItsQuad && list.vertices.size() == before + 4) {
          // The same discs on a frame three units wide round the quad, instead of on it.
          const Vertex q[4] = {list.vertices[before], list.vertices[before + 1], list.vertices[before + 2],
                               list.vertices[before + 3]};
          list.vertices.resize(before);
          list.indices.resize(list.indices.size() - 6);
          list.commands.back().index_count -= 6;
          const float r = std::fabs(q[0].local.x), o = r + 3;
          const Vec2 mid = (q[0].pos + q[2].pos) * 0.5f;
          const Vec2 along = (q[1].pos - q[0].pos) / (2 * r), down = (q[3].pos - q[0].pos) / (2 * r);
          const Rect2 bands[4] = {{{-o, -o}, {2 * o, o - r}},
                                  {{-o, r}, {2 * o, o - r}},
                                  {{-o, -r}, {o - r, 2 * r}},
                                  {{r, -r}, {o - r, 2 * r}}};
          for (const Rect2& band : bands) {
            const uint32_t at = uint32_t(list.vertices.size());
            for (const Vec2 l :
                 {band.pos, Vec2{band.end().x, band.pos.y}, band.end(), Vec2{band.pos.x, band.end().y}}) {
              Vertex v = q[0];
              v.local = l;
              v.pos = mid + along * l.x + down * l.y;
              list.vertices.push_back(v);
            }
            list.indices.insert(list.indices.end(), {at, at + 1, at + 2, at, at + 2, at + 3});
            list.commands.back().index_count += 6;
          }
        }
        return;
      }
      canvas.push_transform(local);
      for (const Canvas::Disc& d : discs) canvas.draw_circle(centre, d.radius, c.with_alpha(c.a * d.opacity));
      canvas.pop_transform();
    });
    return gfx_env().render(list, kSize, opaque ? Color{0, 0, 0, 1} : Color{0, 0, 0, 0}, view);
  }
  // The pixels of two pictures of one size that differ, and by how much at most.
  static std::pair<int, int> unlike(const Image& x, const Image& y) {
    int worst = 0, count = 0;
    for (int row = 0; row < x.height(); ++row)
      for (int col = 0; col < x.width(); ++col) {
        const Pixel a = x.pixel(col, row), b = y.pixel(col, row);
        const int d =
            std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
        worst = std::max(worst, d);
        count += d > 0;
      }
    return {count, worst};
  }
};

TEST(RendererTest, DiscsInOnePassStayWithinTwoLevelsOfTheDiscsDrawnOneByOne) {
  // A glow's halos and core are composed in one pass instead of blended one
  // over another: the same picture but for the roundings of those blends,
  // over light and dark, opaque and clear, at the page's own 1080-wide scale and at a
  // window's.
  TV_REQUIRE_GL();
  using Way = GlowStacks::Way;
  for (const bool opaque : {true, false})
    for (const float scale : {1.f, 0.937f}) {
      const Transform2D view = Transform2D::scaling({scale, scale});
      int worst = 0, count = 0, lit = 0;
      for (int set = 0; set < GlowStacks::kSets; ++set) {
        const Image separate = GlowStacks::render(set, Way::Separately, opaque, view);
        const Image together = GlowStacks::render(set, Way::InOnePass, opaque, view);
        ASSERT_EQ(separate.width(), together.width());
        const auto [n, w] = GlowStacks::unlike(separate, together);
        count += n;
        worst = std::max(worst, w);
        for (int y = 0; y < together.height(); ++y)
          for (int x = 0; x < together.width(); ++x) lit += together.pixel(x, y).a > 0;
      }
      EXPECT_LE(worst, 2) << (opaque ? "opaque" : "clear") << " at scale " << scale << ", " << count
                          << " pixels unlike";
      if (!opaque) {
        EXPECT_GT(lit, 60000) << "the stacks are drawn";
      }
    }
}

TEST(RendererTest, ADiscsQuadHoldsEveryPixelItsDiscsChangeAndNoFaintDisc) {
  // A disc changes no pixel where its premultiplied colour stays under half a
  // level of 255 in every channel: neither its soft edge's faint rim nor the
  // whole of a disc that faint, which draw_discs therefore leaves out. So the
  // discs drawn round the quad they are drawn on paint nothing, on a window's
  // scale and under a transform of the stacks' own too; and a disc that faint
  // drawn by itself changes nothing.
  TV_REQUIRE_GL();
  using Way = GlowStacks::Way;
  const Transform2D turned = Transform2D::trs({20, -10}, {1.25f, 0.8f}, 0.3f, {240, 160});
  for (const float scale : {1.f, 0.937f})
    for (const Transform2D& local : {Transform2D{}, turned})
      for (int set = 0; set < GlowStacks::kSets; ++set) {
        const Image around =
            GlowStacks::render(set, Way::AroundItsQuad, false, Transform2D::scaling({scale, scale}), local);
        int painted = 0;
        for (int y = 0; y < around.height(); ++y)
          for (int x = 0; x < around.width(); ++x) {
            const Pixel p = around.pixel(x, y);
            painted += p.r != 0 || p.g != 0 || p.b != 0 || p.a != 0;
          }
        EXPECT_EQ(painted, 0) << "set " << set << " at scale " << scale << (local.a != 1 ? ", turned" : "");
      }

  const Color gold{0.84f, 0.64f, 0.3f, 1};
  const float faint = 0.499f / 255.f, seen = 0.51f / 255.f;
  auto picture = [&](float alpha, float scale) {
    DrawList list;
    Canvas canvas(list);
    GlowStacks::background(canvas);
    for (float x = 20; x < 480; x += 41.f) canvas.draw_circle({x, 120.5f}, 30.f, gold.with_alpha(alpha));
    canvas.push_modulate({1.6f, 1.6f, 1.6f, 1});  // a colour past 1 counts as it is drawn
    canvas.draw_circle({180, 200}, 30.f, gold.with_alpha(alpha / 1.6f));
    canvas.pop_modulate();
    return gfx_env().render(list, GlowStacks::kSize, {0, 0, 0, 1}, Transform2D::scaling({scale, scale}));
  };
  for (const float scale : {1.f, 0.937f})
    EXPECT_EQ(GlowStacks::unlike(picture(0, scale), picture(faint, scale)).first, 0) << "at scale " << scale;

  struct Case {
    const char* name;
    std::vector<Canvas::Disc> discs;
    Color modulate;
    float radius;  // of the largest disc drawn; 0: nothing drawn
  } cases[] = {
      {"all faint", {{30, faint}, {10, faint}}, {1, 1, 1, 1}, 0},
      {"the outer halo faint", {{30, faint}, {20, seen}, {4, 1}}, {1, 1, 1, 1}, 20},
      {"faint only once modulated down", {{30, seen}, {8, 1}}, {1, 1, 1, 0.9f}, 8},
      {"bright enough once modulated up", {{30, faint / 0.84f}, {8, 1}}, {1.25f, 1.25f, 1.25f, 1}, 30},
      {"no radius", {{0, 1}, {-2, 1}}, {1, 1, 1, 1}, 0},
  };
  for (const Case& c : cases) {
    DrawList list;
    Canvas canvas(list);
    canvas.push_modulate(c.modulate);
    canvas.draw_discs({50, 50}, Color{1, 1, 1, 1}, c.discs);
    canvas.pop_modulate();
    if (c.radius == 0) {
      EXPECT_TRUE(list.vertices.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(list.vertices.size(), 4u) << c.name;
    // Its soft edge takes up to half a pixel more.
    EXPECT_GE(list.vertices[2].pos.x - 50, c.radius) << c.name;
    EXPECT_LE(list.vertices[2].pos.x - 50, c.radius + 0.6f) << c.name;
  }
}

TEST(RendererTest, RenderTargetTextureDrawsUpright) {
  TV_REQUIRE_GL();
  auto rt = gfx_env().renderer().create_render_target(20, 20);
  ASSERT_TRUE(rt);
  DrawList first;
  Canvas c1(first);
  c1.draw_rect({0, 0, 20, 10}, kRed);  // top half
  RenderParams p;
  p.target = rt.get();
  p.clear = Color{0, 0, 0, 0};
  gfx_env().renderer().render(first, p);

  DrawList second;
  Canvas c2(second);
  c2.draw_texture_rect(rt->texture(), {0, 0, 40, 40});
  Image img = gfx_env().render(second, {40, 40}, kBlue);
  expect_pixels(img, {{"top from target", 20, 5, kRed}, {"transparent bottom shows clear", 20, 35, kBlue}});
}

TEST(RendererTest, PresentingRectanglesCopiesThemAloneTheRightWayUp) {
  // A mended frame shows only its boxes: each lands where it is in the
  // picture (the window's rows run the other way), the rest of the window
  // keeps what it held.
  TV_REQUIRE_GL();
  Renderer& r = gfx_env().renderer();
  const Size2i fb = gfx_env().window().pixel_size();
  ASSERT_GE(fb.w, 40);
  ASSERT_GE(fb.h, 40);
  auto picture = r.create_render_target(fb.w, fb.h);
  ASSERT_TRUE(picture);
  DrawList list;
  Canvas canvas(list);
  canvas.draw_rect({0, 0, float(fb.w), 20}, kRed);  // the top band
  canvas.draw_rect({0, 20, float(fb.w), float(fb.h - 20)}, kGreen);
  RenderParams p;
  p.target = picture.get();
  p.clear = kBlack;
  r.render(list, p);
  RenderParams on_window;
  on_window.framebuffer = fb;
  on_window.clear = kBlue;
  r.render(DrawList{}, on_window);  // what the window held

  r.present(picture.get(), fb, {{4, 2, 10, 10}, {20, fb.h - 12, 10, 8}});
  const Image shown = r.read_pixels(nullptr, fb);
  ASSERT_EQ(shown.width(), fb.w);
  expect_pixels(shown, {
                           {"a box at the top", 8, 6, kRed},
                           {"a box at the bottom", 24, fb.h - 6, kGreen},
                           {"beside the top box", 30, 6, kBlue},
                           {"above the bottom box", 24, fb.h - 20, kBlue},
                           {"the middle", fb.w / 2, fb.h / 2, kBlue},
                       });
}

TEST(RendererTest, APictureDrawnTheWindowsWayUpCopiesIntoItAsTheWindowDrawsIt) {
  // A mend drawn into the window itself copies the picture kept under its
  // changes into its boxes: drawn `rows_up`, that picture is pixel for pixel
  // what the window draws of the same triangles (edges on a pixel's boundary
  // round alike), and the rest of the window keeps what it held.
  TV_REQUIRE_GL();
  Renderer& r = gfx_env().renderer();
  const Size2i fb = gfx_env().window().pixel_size();
  ASSERT_GE(fb.w, 40);
  ASSERT_GE(fb.h, 40);
  DrawList list;
  Canvas canvas(list);
  canvas.draw_rect({0, 0, float(fb.w), 20.5f}, kRed);  // the top band, its edge halfway through a row
  canvas.draw_rect({0, 20.5f, float(fb.w), float(fb.h) - 20.5f}, kGreen);
  canvas.draw_circle({17.3f, 13.6f}, 9.4f, Color{1, 1, 0, 0.6f});
  RenderParams on_window;
  on_window.framebuffer = fb;
  on_window.clear = kBlack;
  r.render(list, on_window);
  const Image drawn = r.read_pixels(nullptr, fb);

  auto picture = r.create_render_target(fb.w, fb.h);
  ASSERT_TRUE(picture);
  RenderParams p;
  p.target = picture.get();
  p.clear = kBlack;
  p.rows_up = true;
  r.render(list, p);
  RenderParams cleared;
  cleared.framebuffer = fb;
  cleared.clear = kBlue;
  r.render(DrawList{}, cleared);  // what the window held
  const PixelRect box{2, 2, 36, 30};
  r.copy_to_window(picture.get(), fb, {box});
  const Image shown = r.read_pixels(nullptr, fb);
  ASSERT_EQ(shown.width(), fb.w);
  int unlike = 0;
  for (int y = box.y; y < box.y + box.h; ++y)
    for (int x = box.x; x < box.x + box.w; ++x) {
      const Pixel a = shown.pixel(x, y), b = drawn.pixel(x, y);
      unlike += a.r != b.r || a.g != b.g || a.b != b.b;
    }
  EXPECT_EQ(unlike, 0) << "pixels of the box unlike the window's own drawing";
  expect_pixels(shown, {{"beside the box", 50, 6, kBlue}, {"the middle", fb.w / 2, fb.h / 2, kBlue}});
}

TEST(RendererTest, EveryEffectBuildsAndChangesTheDrawing) {
  TV_REQUIRE_GL();
  for (const auto& fx : effect_table())
    EXPECT_TRUE(gfx_env().renderer().effect_available(fx.name)) << fx.name;

  struct Case {
    const char* effect;
    const char* param;
    float value;
    Color expected_centre;
  };
  const Case cases[] = {
      {"dissolve", "progress", 1.f, kBlack},     // fully dissolved
      {"dissolve", "progress", 0.f, kRed},       // untouched
      {"reveal_mask", "progress", 0.f, kBlack},  // hidden
      {"reveal_mask", "progress", 1.f, kRed},    // revealed
      {"ink_transition", "progress", 1.f, {0.09f, 0.08f, 0.07f, 1}},
      {"luma_to_alpha", "strength", 1.f, {0.299f, 0, 0, 1}},
      {"no_such_effect", "progress", 1.f, kRed},  // unknown: plain drawing
  };
  for (const auto& c : cases) {
    DrawList list;
    Canvas canvas(list);
    auto mat = std::make_shared<Material>(c.effect);
    mat->set_param(c.param, c.value);
    canvas.set_material(mat);
    canvas.draw_rect({0, 0, 40, 40}, kRed);
    Image img = gfx_env().render(list, {40, 40});
    EXPECT_TRUE(color_near(img.pixel(20, 20), c.expected_centre, 14))
        << c.effect << " " << c.param << "=" << c.value << " gives " << describe(img.pixel(20, 20));
  }
}

TEST(RendererTest, ScreenCaptureWritesPngOfRequestedSize) {
  TV_REQUIRE_GL();
  for (Size2i size : {Size2i{1080, 2400}, Size2i{720, 1280}}) {
    auto rt = gfx_env().renderer().create_render_target(size.w, size.h);
    ASSERT_TRUE(rt);
    DrawList list;
    Canvas canvas(list);
    canvas.draw_rect({0, 0, 1080, 100}, kRed);
    RenderParams p;
    p.target = rt.get();
    float k = std::min(size.w / 1080.f, size.h / 1920.f);
    p.view = Transform2D::scaling({k, k});
    gfx_env().renderer().render(list, p);
    std::string path = std::string(TOLVASH_BINARY_DIR) + "/capture_" + std::to_string(size.w) + ".png";
    ASSERT_TRUE(gfx_env().renderer().save_png(path, rt.get()));
    auto back = Image::load(path);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->size(), size);
    EXPECT_TRUE(color_near(back->pixel(size.w - 2, 2), kRed));
    EXPECT_TRUE(color_near(back->pixel(size.w / 2, int(100 * k) + 3), kBlack));
    std::remove(path.c_str());
  }
}

TEST(RendererTest, PackagedPathsCannotLeaveTheirRoot) {
  for (const char* bad :
       {"res://../secret.png", "res://a/../../b.png", "res:///etc/x.png", "user://..", "res://"})
    EXPECT_FALSE(resolve_asset_path(bad).has_value()) << bad;
  EXPECT_TRUE(resolve_asset_path("res://ui/a.png").has_value());
  TextureCache cache;
  EXPECT_EQ(cache.load("res://../../etc/passwd"), nullptr);
  EXPECT_FALSE(TextureCache::exists("res://../CMakeLists.txt"));
}

TEST(RendererTest, LoadsJpegAsRgba) {
  Image img(16, 8);
  img.fill({200, 40, 40, 255});
  SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormatFrom(img.data(), 16, 8, 32, 64, SDL_PIXELFORMAT_ABGR8888);
  ASSERT_TRUE(surf);
  std::string path = std::string(TOLVASH_BINARY_DIR) + "/tiny.jpg";
  ASSERT_EQ(IMG_SaveJPG(surf, path.c_str(), 95), 0) << IMG_GetError();
  SDL_FreeSurface(surf);
  auto back = Image::load(path);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->size(), (Size2i{16, 8}));
  EXPECT_TRUE(color_near(back->pixel(8, 4), {200 / 255.f, 40 / 255.f, 40 / 255.f, 1}, 12))
      << describe(back->pixel(8, 4));
  std::remove(path.c_str());
}

TEST(RendererTest, TextureCacheToleratesMissingFiles) {
  TextureCache cache;
  EXPECT_EQ(cache.load("res://no/such/picture.png"), nullptr);
  EXPECT_FALSE(TextureCache::exists("res://no/such/picture.png"));
  // A file that is not a picture loads as nothing too.
  std::string junk = std::string(TOLVASH_BINARY_DIR) + "/not_a_picture.png";
  FILE* f = std::fopen(junk.c_str(), "wb");
  ASSERT_TRUE(f);
  std::fputs("hello", f);
  std::fclose(f);
  EXPECT_TRUE(TextureCache::exists(junk));
  EXPECT_EQ(cache.load(junk), nullptr);

  Image img(3, 2);
  img.fill({10, 20, 30, 255});
  std::string good = std::string(TOLVASH_BINARY_DIR) + "/tiny.png";
  ASSERT_TRUE(img.save_png(good));
  TextureRef sync = cache.load(good);
  ASSERT_TRUE(sync);
  EXPECT_EQ(sync->size(), Vec2(3, 2));
  EXPECT_EQ(sync->image().pixel(1, 1), (Pixel{10, 20, 30, 255}));

  TextureCache fresh;
  TextureRef got;
  int calls = 0;
  fresh.preload(good, [&](TextureRef t) {
    got = t;
    ++calls;
  });
  fresh.preload(junk, [&](TextureRef t) {
    EXPECT_EQ(t, nullptr);
    ++calls;
  });
  for (int i = 0; i < 500 && fresh.pending() > 0; ++i) {
    fresh.poll();
    SDL_Delay(2);
  }
  fresh.poll();
  EXPECT_EQ(calls, 2);
  ASSERT_TRUE(got);
  EXPECT_TRUE(fresh.is_cached(good));
  EXPECT_EQ(fresh.load(good), got);
  std::remove(junk.c_str());
  std::remove(good.c_str());
}

}  // namespace
}  // namespace tv::gfx
