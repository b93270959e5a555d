// A text of a role: the face, size and colour each role takes from the
// tokens, the readable floor no page can go under, and that a text never
// takes a tap from what lies under it.
#include <gtest/gtest.h>

#include "engine/gfx/Button.h"
#include "ui/components/kit/KitText.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {
namespace {

TEST(KitTextTest, EachRoleTakesItsFaceSizeAndColourFromTheTokens) {
  struct Row {
    TextRole role;
    gfx::FontRole font;
    int size;
    gfx::Color color;
  } rows[] = {
      {TextRole::Title, UIStyle::brush_title_font(), UIStyle::FONT_PAGE_TITLE, UIStyle::COLOR_INK},
      {TextRole::Heading, UIStyle::serif_bold_font(), UIStyle::FONT_SECTION_TITLE, UIStyle::COLOR_OLD_WOOD},
      {TextRole::Subtitle, UIStyle::brush_subtitle_font(), UIStyle::FONT_CAPTION, UIStyle::COLOR_OLD_WOOD},
      {TextRole::Body, UIStyle::serif_regular_font(), UIStyle::FONT_BODY, UIStyle::COLOR_INK},
      {TextRole::Caption, UIStyle::serif_regular_font(), UIStyle::FONT_CAPTION, UIStyle::COLOR_MUD_WALL},
      {TextRole::Number, UIStyle::sans_bold_font(), UIStyle::FONT_BUTTON, UIStyle::COLOR_INK},
      {TextRole::Tag, UIStyle::sans_bold_font(), UIStyle::FONT_MIN_READABLE, UIStyle::COLOR_INK},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(int(r.role));
    KitText t(r.role, "粮仓");
    EXPECT_EQ(t.font_role(), r.font);
    EXPECT_EQ(t.base_font_size(), r.size);
    EXPECT_EQ(t.color(), r.color);
    EXPECT_EQ(t.text(), "粮仓");
    EXPECT_EQ(t.name(), "Label");
  }
}

TEST(KitTextTest, NoSizeGoesBelowTheReadableFloorAndTheSettersChain) {
  gfx::Control parent("Parent");
  KitText* t = KitText::add(&parent, TextRole::Caption, "旱情", "Note")
                   ->sized(18)
                   ->tinted(UIStyle::COLOR_FAMINE_RED)
                   ->in_font(UIStyle::kaiti_title_font())
                   ->wrapping()
                   ->aligned(gfx::HAlign::Center)
                   ->expanding();
  EXPECT_EQ(t->get_parent(), &parent);
  EXPECT_EQ(t->name(), "Note");
  EXPECT_EQ(t->base_font_size(), UIStyle::FONT_MIN_READABLE);
  EXPECT_EQ(t->color(), UIStyle::COLOR_FAMINE_RED);
  EXPECT_EQ(t->font_role(), UIStyle::kaiti_title_font());
  EXPECT_TRUE(t->autowrap());
  EXPECT_EQ(t->h_size_flags(), gfx::SIZE_EXPAND_FILL);
  EXPECT_EQ(t->role(), TextRole::Caption);
  t->sized(40);
  EXPECT_EQ(t->base_font_size(), 40);
}

TEST(KitTextTest, ATapOnATextReachesTheButtonUnderIt) {
  test::ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  auto* b = h.mount(std::make_unique<gfx::Button>("", "Under"));
  b->set_position({100, 100});
  b->set_size({400, 120});
  int presses = 0;
  b->pressed.connect([&] { ++presses; });
  KitText* t = KitText::add(b, TextRole::Title, "开仓放粮");
  t->set_full_rect();
  h.frames(2);
  ASSERT_TRUE(h.tap_text("开仓放粮"));
  EXPECT_EQ(presses, 1);
}

}  // namespace
}  // namespace tv::ui
