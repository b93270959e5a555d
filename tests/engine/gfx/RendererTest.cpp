// Renders small scenes offscreen and checks the pixels a player would see.

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>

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
