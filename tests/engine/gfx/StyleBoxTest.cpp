// Style boxes: content margins, and nine-patch drawing that keeps corners.

#include <gtest/gtest.h>

#include "GfxTestSupport.h"

namespace tv::gfx {
namespace {

using test::color_near;
using test::describe;

// One table runs all three style kinds through the same call, because StyleBox accepts a flat, a
// texture or an empty style and style_content_rect works on that common type.
TEST(StyleBoxTest, ContentMarginsDefaultToBorderOrTextureMargin) {
  StyleBoxFlat flat;
  flat.border_width = {2, 4, 6, 8};
  // A negative side is unset and takes that side's border width. Only the top is set here, so the
  // margins come to 2, 10, 6 and 8, and the content rect starts at 102, 110 and loses 8 in width
  // and 18 in height.
  flat.content_margin = {-1, 10, -1, -1};
  StyleBoxTexture tex;
  tex.set_texture_margin_all(24);
  // Sides that are set win over the 24 px texture margin. They add up to 20 + 16 = 36 across and
  // 16 + 16 = 32 down, which is also the minimum size checked below.
  tex.content_margin = {20, 16, 16, 16};
  StyleBoxEmpty empty;
  empty.content_margin = {1, 2, 3, 4};
  struct Case {
    const char* name;
    StyleBox box;
    Rect2 content;
  };
  const Case cases[] = {
      {"flat: border widths except the set top", flat, {102, 110, 100 - 8, 100 - 18}},
      {"texture: own content margins", tex, {120, 116, 100 - 36, 100 - 32}},
      {"empty", empty, {101, 102, 96, 94}},
  };
  for (const auto& c : cases) EXPECT_EQ(style_content_rect(c.box, {100, 100, 100, 100}), c.content) << c.name;
  EXPECT_EQ(style_minimum_size(StyleBox{tex}), Vec2(36, 32));
  // A rect smaller than the margins leaves an empty content rect, not a negative one.
  EXPECT_EQ(style_content_rect(StyleBox{tex}, {0, 0, 10, 10}).size, Vec2(0, 0));
}

TEST(StyleBoxTest, NinePatchKeepsCornersAndTints) {
  TV_REQUIRE_GL();
  // 30x30 picture: 10 px red frame, green centre.
  Image img(30, 30);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) {
      bool frame = x < 10 || y < 10 || x >= 20 || y >= 20;
      img.set_pixel(x, y, frame ? Pixel{255, 0, 0, 255} : Pixel{0, 255, 0, 255});
    }
  StyleBoxTexture box;
  box.texture = Texture::from_image(std::move(img));
  box.set_texture_margin_all(10);
  DrawList list;
  Canvas canvas(list);
  canvas.draw_style_box(StyleBox{box}, {0, 0, 200, 100});
  // StyleBox{box} copies the style at each call, so the tint and the missing centre reach only the
  // second drawing, at y 100 to 200.
  box.modulate = {0.5f, 0.5f, 0.5f, 1};
  box.draw_center = false;
  canvas.draw_style_box(StyleBox{box}, {0, 100, 200, 100});
  Image out = test::gfx_env().render(list, {200, 200}, {0, 0, 1, 1});
  struct P {
    const char* name;
    int x, y;
    Color c;
  };
  // The point at x 25 tells nine-patch drawing from plain stretching: stretched from 30 to 200 px,
  // the 10 px frame would be about 67 px wide and that point would be red.
  const P cases[] = {
      {"corner stays 10 px", 8, 8, {1, 0, 0, 1}},
      {"edge stays 10 px", 100, 8, {1, 0, 0, 1}},
      {"inside the corner width is centre", 25, 50, {0, 1, 0, 1}},
      {"stretched centre", 100, 50, {0, 1, 0, 1}},
      {"tinted frame", 5, 150, {0.5f, 0, 0, 1}},
      {"no centre: background", 100, 150, {0, 0, 1, 1}},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(color_near(out.pixel(c.x, c.y), c.c, 10)) << c.name << " " << describe(out.pixel(c.x, c.y));
}

}  // namespace
}  // namespace tv::gfx
