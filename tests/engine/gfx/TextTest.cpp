// Text: layout rules without GL, drawn glyphs with it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "GfxTestSupport.h"
#include "engine/core/Text.h"
#include "engine/gfx/FontLibrary.h"
#include "engine/gfx/RichText.h"
#include "engine/gfx/TextLayout.h"
#include "engine/gfx/TextureCache.h"

namespace tv::gfx {
namespace {

using test::count_differing;
using test::gfx_env;
using test::ink_bounds;

// The white background is also the reference for the ink checks: a pixel counts as ink when it
// differs from this colour.
const Color kBg{1, 1, 1, 1};
const Color kInk{0.1f, 0.1f, 0.1f, 1};

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Line breaks and widths below are measured on Chinese glyphs, so without such a face the
    // tests are skipped instead of failing.
    if (!FontLibrary::shared().has_cjk_face()) GTEST_SKIP() << "no CJK font installed";
  }
  static TextParams params(std::string text, int size = 32) {
    TextParams p;
    p.text = std::move(text);
    p.font_size = size;
    return p;
  }
  // The line is rebuilt from the placed glyphs, not from the source text, so it shows what layout
  // really kept, including an added ellipsis. glyph_end is one past the line's last glyph.
  static std::string line_text(const TextLayout& t, int line) {
    std::u32string s;
    for (int i = t.lines()[size_t(line)].glyph_begin; i < t.lines()[size_t(line)].glyph_end; ++i)
      s.push_back(t.glyphs()[size_t(i)].cp);
    return utf8_encode(s);
  }
};

TEST_F(TextTest, RolesResolveToTheInstalledFaces) {
  FontLibrary& lib = FontLibrary::shared();
  EXPECT_NE(lib.role_path(FontRole::SansRegular).find("NotoSansCJK"), std::string::npos)
      << lib.role_path(FontRole::SansRegular);
  EXPECT_NE(lib.role_path(FontRole::SerifBold).find("NotoSerifCJK"), std::string::npos);
  EXPECT_NE(lib.role_path(FontRole::Kaiti).find("ukai"), std::string::npos) << lib.role_path(FontRole::Kaiti);
  FontRef sans = lib.get(FontRole::SansRegular, 32);
  EXPECT_TRUE(sans->has_glyph(U'归'));
  // Either symbol will do, since which ones exist depends on the fallback fonts installed.
  EXPECT_TRUE(sans->has_glyph(U'✓') || sans->has_glyph(U'●')) << "symbols come from a fallback";
  EXPECT_EQ(lib.get(FontRole::SansRegular, 32), sans) << "cached per role and size";
  // These two calls run on the shared library. They must be refused, as an accepted override would
  // change the face for the tests that follow.
  EXPECT_FALSE(lib.set_override(FontRole::Brush, "res://fonts/does_not_exist.ttf"));
  EXPECT_FALSE(lib.set_override(FontRole::Brush, "res://../fonts/x.ttf"));
}

TEST_F(TextTest, OverrideReplacesARoleFace) {
  FontLibrary lib;  // own library: the shared one stays untouched
  std::string dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!TextureCache::exists(dejavu)) GTEST_SKIP() << "DejaVu Sans not installed";
  // The path is read from the library and not written out, because the file that serves this role
  // depends on the machine.
  std::string before = lib.role_path(FontRole::Brush);
  ASSERT_TRUE(lib.set_override(FontRole::Brush, dejavu));
  EXPECT_EQ(lib.role_path(FontRole::Brush), dejavu);
  EXPECT_EQ(lib.get(FontRole::Brush, 30)->face_path(), dejavu);
  EXPECT_TRUE(lib.get(FontRole::Brush, 30)->has_glyph(U'字')) << "CJK still comes from the fallbacks";
  ASSERT_TRUE(lib.set_override(FontRole::Brush, ""));
  EXPECT_EQ(lib.role_path(FontRole::Brush), before);
}

TEST_F(TextTest, WrapsBetweenChineseCharactersAndAtLatinSpaces) {
  FontRef f = FontLibrary::shared().get(FontRole::SansRegular, 32);
  // Widths are built from measured advances instead of fixed pixels, so the cases hold for
  // whatever face is installed. The extra 1 px keeps float rounding from pushing out a character
  // that should just fit.
  float cjk = f->advance(U'字');
  struct Case {
    const char* name;
    std::string text;
    float width;
    std::vector<std::string> lines;
  };
  // In the second case three characters fit, but the comma would then open the next line, so 三
  // moves down with it. In the number case 41 still fits after four characters but 文 does not, and
  // since the two stay together both move. The slash holds 文/斤 together in the same way.
  const std::vector<Case> cases = {
      {"ten characters, four per line",
       "一二三四五六七八九十",
       cjk * 4 + 1,
       {"一二三四", "五六七八", "九十"}},
      {"closing punctuation stays on its line", "一二三，四五六", cjk * 3 + 1, {"一二", "三，四", "五六"}},
      {"newline always breaks", "一二\n三", 0, {"一二", "三"}},
      {"latin breaks at spaces", "back to tolvash", f->measure("back to").x + 1, {"back to ", "tolvash"}},
      {"a number keeps its unit", "一二三四41文", cjk * 4 + f->measure("41").x + 1, {"一二三四", "41文"}},
      {"a rate keeps its slash", "一二三四文/斤", cjk * 5 + f->measure("/").x + 1, {"一二三四", "文/斤"}},
  };
  for (const auto& c : cases) {
    TextParams p = params(c.text);
    p.max_width = c.width;
    TextLayout t(p);
    ASSERT_EQ(t.line_count(), int(c.lines.size())) << c.name;
    for (size_t i = 0; i < c.lines.size(); ++i)
      EXPECT_EQ(line_text(t, int(i)), c.lines[i]) << c.name << " line " << i;
    // A width of 0 means no limit, so there is nothing to hold the content against.
    if (c.width > 0) {
      EXPECT_LE(t.content_width(), c.width) << c.name;
    }
  }
}

TEST_F(TextTest, WrappedTextNeverEndsOnOneCharacterAndItsMarks) {
  FontRef f = FontLibrary::shared().get(FontRole::SansRegular, 32);
  float cjk = f->advance(U'字');
  float four = cjk * 4 + 1;
  struct Case {
    const char* name;
    std::string text;
    float width;
    std::vector<std::string> lines;
  };
  // Plain filling of the first case gives 一二三四 and 进。, which leaves one character and its mark
  // alone, so 四 is taken down as well. With room for two characters, as in the last case, 四五。
  // would be too wide and the lines stay as filled.
  const std::vector<Case> cases = {
      {"one character and its full stop take one more", "一二三四进。", four, {"一二三", "四进。"}},
      {"one character alone takes one more", "一二三四五", four, {"一二三", "四五"}},
      {"several closing marks travel with it", "一二三四五？！", four, {"一二三", "四五？！"}},
      {"only the last line of a paragraph moves",
       "一二三四五六七八九。\n十",
       four,
       {"一二三四", "五六七", "八九。", "十"}},
      {"a number and its unit move together",
       "一二41文进。",
       cjk * 3 + f->measure("41").x + 1,
       {"一二", "41文进。"}},
      {"a space at the old break vanishes", "一二三四 x。", four, {"一二三", "四 x。"}},
      {"no earlier break that fits: the lines stay", "一二三四五。", cjk * 2 + 1, {"一二", "三四", "五。"}},
  };
  for (const auto& c : cases) {
    TextParams p = params(c.text);
    p.max_width = c.width;
    TextLayout t(p);
    ASSERT_EQ(t.line_count(), int(c.lines.size())) << c.name;
    for (size_t i = 0; i < c.lines.size(); ++i)
      EXPECT_EQ(line_text(t, int(i)), c.lines[i]) << c.name << " line " << i;
    EXPECT_LE(t.content_width(), c.width) << c.name;
  }

  // In a box of fixed lines the earlier break keeps the count, so nothing more is cut.
  TextParams boxed = params("一二三四五六七八九。");
  boxed.max_width = four;
  // Plain filling also needs three lines here, ending in 九。, so moving 八 down changes where the
  // text breaks but not how many lines it takes.
  boxed.max_lines = 3;
  boxed.ellipsis = true;
  TextLayout t(boxed);
  ASSERT_EQ(t.line_count(), 3);
  EXPECT_FALSE(t.truncated());
  EXPECT_EQ(line_text(t, 2), "八九。");
}

TEST_F(TextTest, MaxLinesCutsWithEllipsisThatFits) {
  FontRef f = FontLibrary::shared().get(FontRole::SansRegular, 28);
  float cjk = f->advance(U'字');
  TextParams p = params("春天来了河水解冻村里的人开始准备播种新的一年就要开始", 28);
  // Two lines of six characters hold 12 of the 26, so the text is sure to be cut. The 2 px of
  // slack is too little for a seventh character.
  p.max_width = cjk * 6 + 2;
  p.max_lines = 2;
  p.ellipsis = true;
  TextLayout t(p);
  ASSERT_EQ(t.line_count(), 2);
  EXPECT_TRUE(t.truncated());
  EXPECT_EQ(line_text(t, 0), "春天来了河水");
  std::string last = line_text(t, 1);
  EXPECT_TRUE(ends_with(last, "…")) << last;
  EXPECT_LE(t.content_width(), p.max_width);
  // The count covers the whole source text, not only the characters that survived the cut.
  EXPECT_EQ(t.total_characters(), int(text_length(p.text)));

  // Without wrapping a long line is cut to the width.
  TextParams one = params("很长很长很长很长的一行字", 28);
  one.wrap = false;
  // Five character widths leave four for text and one for the ellipsis.
  one.max_width = cjk * 5;
  one.ellipsis = true;
  TextLayout cut(one);
  ASSERT_EQ(cut.line_count(), 1);
  EXPECT_EQ(line_text(cut, 0), "很长很长…");

  // Two characters fit easily in five widths, so limits that are set but not reached must not mark
  // the text as truncated.
  TextParams fits = params("短句", 28);
  fits.max_width = cjk * 5;
  fits.max_lines = 1;
  fits.ellipsis = true;
  EXPECT_FALSE(TextLayout(fits).truncated());
}

TEST_F(TextTest, MeasureMatchesLayoutAndRichTagsAreNotText) {
  FontRef f = FontLibrary::shared().get(FontRole::SansRegular, 30);
  // The samples cover plain Chinese, a mix with Latin letters and a symbol, and a line break,
  // since measure and layout have to agree on width and height in each.
  for (std::string s : {"归途", "Tolvash 归途 ✓", "一\n二三"}) {
    TextLayout t(params(s, 30));
    EXPECT_FLOAT_EQ(t.size().x, f->measure(s).x) << s;
    EXPECT_FLOAT_EQ(t.size().y, f->measure(s).y) << s;
  }
  EXPECT_FLOAT_EQ(f->measure("归\u200B途\uFE0F").x, f->measure("归途").x) << "zero-width marks take no room";
  // Without the tags three characters remain, and only the middle one, index 1, lies inside the
  // colour tag.
  TextParams rich = params("[center]第[color=#ff0000]一[/color]天[/center]", 30);
  rich.rich = true;
  rich.max_width = 300;
  TextLayout r(rich);
  ASSERT_EQ(r.glyphs().size(), 3u);
  EXPECT_EQ(r.total_characters(), 3);
  EXPECT_TRUE(r.glyphs()[1].has_color);
  EXPECT_FLOAT_EQ(r.glyphs()[1].color.r, 1.f);
  EXPECT_FALSE(r.glyphs()[0].has_color);
  // The line starts after half of the room left in the 300 px.
  EXPECT_NEAR(r.lines()[0].x, (300 - r.content_width()) / 2, 1.0) << "[center] centres the line";
  // Known tags disappear, but an unknown one stays as text, so brackets a writer meant literally
  // are not lost.
  EXPECT_EQ(strip_rich_tags("[b]粗[/b][em]重[/em][bogus]x"), "粗重[bogus]x");
  EXPECT_FALSE(parse_hex_color("#12345").has_value());
}

TEST_F(TextTest, ChineseTextDrawsInsideItsBoxAndNothingPastTheClip) {
  TV_REQUIRE_GL();
  TextParams p = params("回到托尔瓦什", 40);
  TextLayout t(p);
  DrawList list;
  Canvas canvas(list);
  Vec2 pos{20, 30};
  canvas.draw_text(t, pos, kInk);
  Image img = gfx_env().render(list, {320, 120}, kBg);
  Rect2 ink = ink_bounds(img, kBg);
  ASSERT_FALSE(ink.empty()) << "glyphs drawn";
  // The draw position is the top left corner of the layout's box, not the baseline. The checks
  // allow 1 px for soft glyph edges and rounding.
  Rect2 box{pos, t.size()};
  EXPECT_GE(ink.pos.x, box.pos.x - 1);
  EXPECT_GE(ink.pos.y, box.pos.y - 1);
  EXPECT_LE(ink.end().x, box.end().x + 1);
  EXPECT_LE(ink.end().y, box.end().y + 1);
  // Staying inside the box is not enough, as glyphs piled on one spot would pass that too.
  EXPECT_GT(ink.size.x, t.size().x * 0.8f) << "ink spans the characters";
  // Each character cell holds ink.
  for (int i = 0; i < 6; ++i) {
    const PlacedGlyph& g = t.glyphs()[size_t(i)];
    Rect2 cell{pos.x + g.pen.x, pos.y, g.advance, t.size().y};
    EXPECT_GT(count_differing(img, cell, kBg), 20) << "character " << i;
  }

  // Clipped to the first half: nothing to the right of the clip.
  DrawList clipped;
  Canvas c2(clipped);
  // Half of six equal characters falls between the third and the fourth.
  float clip_x = pos.x + t.size().x * 0.5f;
  c2.push_clip_rect({0, 0, clip_x, 120});
  c2.draw_text(t, pos, kInk);
  c2.pop_clip_rect();
  Image half = gfx_env().render(clipped, {320, 120}, kBg);
  EXPECT_EQ(count_differing(half, {clip_x, 0, 320 - clip_x, 120}, kBg, 4), 0);
  // The left half has to hold ink, or a picture with nothing drawn would pass the check before it.
  EXPECT_GT(count_differing(half, {0, 0, clip_x, 120}, kBg), 100);
}

TEST_F(TextTest, WrappedParagraphDrawsItsLineCount) {
  TV_REQUIRE_GL();
  FontRef f = FontLibrary::shared().get(FontRole::SerifRegular, 30);
  TextParams p = params("山路弯弯，雾气从谷底慢慢升起。远处的钟声传来，旅人停下脚步。", 30);
  p.role = FontRole::SerifRegular;
  p.max_width = f->advance(U'山') * 8 + 1;
  // The extra spacing keeps at least one blank row between lines. Without such a gap two lines
  // could merge into one band and the count would come out short.
  p.line_spacing = 10;
  TextLayout t(p);
  ASSERT_EQ(t.line_count(), 4);
  DrawList list;
  Canvas canvas(list);
  canvas.draw_text(t, {10, 10}, kInk);
  Image img = gfx_env().render(list, {300, 220}, kBg);
  // Count horizontal bands of ink separated by blank rows.
  int bands = 0;
  bool in_band = false;
  for (int y = 0; y < img.height(); ++y) {
    bool inked = count_differing(img, {0, float(y), 300, 1}, kBg) > 0;
    // A band is counted only on the step from a blank row to an inked one, so its height does not
    // matter.
    if (inked && !in_band) ++bands;
    in_band = inked;
  }
  EXPECT_EQ(bands, 4);
}

TEST_F(TextTest, OutlineShadowAndVisibleRatio) {
  TV_REQUIRE_GL();
  TextLayout t(params("字字字字", 40));
  // The lambda holds the layout by reference, so the visible ratio set further down takes effect
  // in the last drawing without a new layout.
  auto draw = [&](const TextDrawOptions& o) {
    DrawList list;
    Canvas canvas(list);
    canvas.draw_text(t, {10, 10}, o);
    return gfx_env().render(list, {200, 80}, kBg);
  };
  TextDrawOptions plain;
  plain.color = kInk;
  int base_ink = count_differing(draw(plain), {0, 0, 200, 80}, kBg);
  TextDrawOptions outlined = plain;
  outlined.outline_size = 3;
  outlined.outline_color = {1, 0, 0, 1};
  // An outline surrounds every stroke and has to add at least 30 percent of ink. The shadow lies
  // largely behind the text, so any gain is enough there.
  EXPECT_GT(count_differing(draw(outlined), {0, 0, 200, 80}, kBg), base_ink * 1.3);
  TextDrawOptions shadowed = plain;
  shadowed.shadow_color = {0, 0, 1, 1};
  shadowed.shadow_offset = {4, 4};
  EXPECT_GT(count_differing(draw(shadowed), {0, 0, 200, 80}, kBg), base_ink);

  t.set_visible_ratio(0.5f);
  EXPECT_EQ(t.visible_characters(), 2);
  Image halfway = draw(plain);
  // Half of four characters leaves 0 and 1 visible. Hidden glyphs keep their places in the layout,
  // so the pen of glyph 2, moved by the drawing x of 10, marks where ink must stop.
  float split = 10 + t.glyphs()[2].pen.x;
  EXPECT_EQ(count_differing(halfway, {split, 0, 200 - split, 80}, kBg), 0);
  EXPECT_GT(count_differing(halfway, {0, 0, split, 80}, kBg), 50);
}

TEST_F(TextTest, FractionalPositionsDrawTheSameSharpGlyphs) {
  TV_REQUIRE_GL();
  TextLayout t(params("粮仓", 30));
  auto draw = [&](Vec2 pos) {
    DrawList list;
    Canvas canvas(list);
    canvas.draw_text(t, pos, kInk);
    return gfx_env().render(list, {100, 60}, kBg);
  };
  // 10.3 and 9.8 both round to 10, so the two pictures have to match byte for byte.
  Image whole = draw({10, 10}), between = draw({10.3f, 9.8f});
  // The comparison below reads as many bytes from the second picture as the first one has, so the
  // sizes must agree first.
  ASSERT_EQ(whole.byte_size(), between.byte_size());
  EXPECT_TRUE(std::equal(whole.data(), whole.data() + whole.byte_size(), between.data()))
      << "glyphs land on whole pixels";
}

TEST_F(TextTest, HalfSizeWindowRastersGlyphsAtPixelSize) {
  TV_REQUIRE_GL();
  TextLayout t(params("托尔瓦什的集市", 40));
  // The view is halved while the layout stays at 40 px. A raster scale of 0.5 makes the glyphs at
  // their final 20 px, and a scale of 1 makes them at 40 and lets drawing shrink them.
  Transform2D half = Transform2D::scaling({0.5f, 0.5f});
  auto draw = [&](float raster) {
    DrawList list;
    Canvas canvas(list);
    canvas.set_text_raster_scale(raster);
    canvas.draw_text(t, {20, 20}, kInk);
    return gfx_env().render(list, {200, 60}, kBg, half);
  };
  Image crisp = draw(0.5f), resampled = draw(1.f);
  Rect2 ink = ink_bounds(crisp, kBg), ref = ink_bounds(resampled, kBg);
  ASSERT_FALSE(ink.empty());
  // Glyphs made at 20 px land where the shrunk 40 px ones do, inside the box.
  EXPECT_GE(ink.pos.x, 9);
  // The drawing position of 20 becomes 10 after halving, and the layout's size is halved too.
  EXPECT_LE(ink.end().x, 10 + t.size().x * 0.5f + 1);
  EXPECT_LE(ink.end().y, 10 + t.size().y * 0.5f + 1);
  // Only the edges are compared, within a few pixels, because glyphs made at another size do not
  // match pixel for pixel.
  EXPECT_NEAR(ink.pos.x, ref.pos.x, 2);
  EXPECT_NEAR(ink.end().x, ref.end().x, 3);
  EXPECT_NEAR(ink.pos.y, ref.pos.y, 2);
}

TEST_F(TextTest, TextPicturesAndBoxesShareOneBatchAndRedrawUploadsNothing) {
  TV_REQUIRE_GL();
  TextLayout t(params("仓库里的粮食还够吃几天", 36));
  Image pic(8, 8);
  pic.fill({200, 120, 40, 255});
  TextureRef tex = Texture::from_image(std::move(pic));
  StyleBoxFlat box;
  box.set_corner_radius_all(6);
  box.set_border_width_all(2);
  DrawList list;
  Canvas canvas(list);
  // Each card mixes a box, a picture and text in drawing order, so a renderer that broke its batch
  // at each change of kind would need many draw calls.
  for (int row = 0; row < 4; ++row) {  // a list of cards: box, icon, label
    float y = row * 60.f;
    canvas.draw_style_box(StyleBox{box}, {0, y, 400, 56});
    canvas.draw_texture_rect(tex, {4, y + 4, 48, 48});
    canvas.draw_text(t, {60, y + 4}, kInk);
  }
  gfx_env().render(list, {400, 240}, kBg);
  // The first render may still upload the picture and new glyphs. The counters describe the last
  // frame, so the second render of the same list shows the cost once everything is in place.
  gfx_env().render(list, {400, 240}, kBg);
  std::printf("[gfx] card list frame: %d draw call(s), %d texture upload(s)\n",
              gfx_env().renderer().draw_calls_last_frame(),
              gfx_env().renderer().texture_uploads_last_frame());
  EXPECT_EQ(gfx_env().renderer().texture_uploads_last_frame(), 0);
  EXPECT_EQ(gfx_env().renderer().draw_calls_last_frame(), 1);
}

}  // namespace
}  // namespace tv::gfx
