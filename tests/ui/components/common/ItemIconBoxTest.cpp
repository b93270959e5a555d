// An item's icon box as a player sees it: the picture when there is one,
// else the character on its disc, never both; a wide box keeps the disc
// round in its middle.

#include "ui/components/common/ItemIconBox.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ui/harness/ScreenHarness.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;
using ::testing::Contains;
using ::testing::Not;

// Puts an icon box through a series of changes and checks after each whether the picture or the
// character is on screen. The box remembers both, and the picture wins while it is set, so the
// character can change unseen and show up later. The second test checks the geometry of the disc
// in a box wider than it is high.
TEST(ItemIconBoxTest, ThePictureOrTheCharacterNeverBoth) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  auto* box = h.mount(std::make_unique<ItemIconBox>(gfx::Vec2{96, 96}, ItemIconLook{}));
  box->set_position({100, 300});
  const gfx::TextureRef picture = gfx::Texture::create(8, 8);
  // "act" is a plain function pointer, so the lambdas below can't capture anything; the box and
  // the picture are passed in.
  struct Step {
    const char* what;
    void (*act)(ItemIconBox&, const gfx::TextureRef&);
    bool picture_seen;
    const char* glyph_seen;  // nullptr: no character shown
  };
  // The steps share one box and their order matters, as each starts from the state the last one
  // left. The character set under the picture in the fourth step is the one that the fifth must
  // bring out.
  const Step steps[] = {
      {"a new box shows nothing", [](ItemIconBox&, const gfx::TextureRef&) {}, false, nullptr},
      {"no picture: the character",
       [](ItemIconBox& b, const gfx::TextureRef&) { b.show_item(nullptr, "红"); }, false, "红"},
      {"a picture replaces it", [](ItemIconBox& b, const gfx::TextureRef& p) { b.show_item(p, "红"); }, true,
       nullptr},
      {"a new character waits under the picture",
       [](ItemIconBox& b, const gfx::TextureRef&) { b.set_glyph("火"); }, true, nullptr},
      {"the picture gone: the latest character",
       [](ItemIconBox& b, const gfx::TextureRef&) { b.set_picture(nullptr); }, false, "火"},
      {"no picture and no character: nothing",
       [](ItemIconBox& b, const gfx::TextureRef&) { b.show_item(nullptr, ""); }, false, nullptr},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act(*box, picture);
    h.frames(1);
    EXPECT_EQ(h.is_seen(h.find("IconBox/Icon")), s.picture_seen);
    EXPECT_EQ(box->shows_picture(), s.picture_seen);
    // Both characters are looked for at every step, so an old one left beside the new one fails
    // too.
    for (const char* glyph : {"红", "火"}) {
      if (s.glyph_seen != nullptr && std::string(glyph) == s.glyph_seen)
        EXPECT_THAT(h.visible_texts(), Contains(glyph));
      else
        EXPECT_THAT(h.visible_texts(), Not(Contains(glyph)));
    }
  }
  box->queue_free();
  h.frame();
}

TEST(ItemIconBoxTest, AWideBoxKeepsTheDiscSquareInItsMiddle) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  // A minimum width of 0 leaves the width to set_size below; only the height of 96 is fixed.
  auto* box = h.mount(std::make_unique<ItemIconBox>(gfx::Vec2{0, 96}, ItemIconLook{}));
  box->set_position({100, 300});
  box->set_size({400, 96});
  box->show_item(nullptr, "火");
  h.frames(1);
  const gfx::Control* glyph = h.find_text("火");
  ASSERT_NE(glyph, nullptr);
  // The character's own control covers the disc, so its rectangle stands for the disc's.
  const gfx::Rect2 disc = glyph->global_rect();
  EXPECT_FLOAT_EQ(disc.size.x, 96);
  EXPECT_FLOAT_EQ(disc.size.y, 96);
  // The box starts at 100 and its middle is 200 further on. Half the disc's 96 comes off, which
  // puts its left edge at 252.
  EXPECT_FLOAT_EQ(disc.pos.x, 100 + 200 - 48);
  box->queue_free();
  h.frame();
}

}  // namespace
}  // namespace tv::ui
