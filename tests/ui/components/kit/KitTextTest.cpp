// A text of a role: how each role reads on the paper and how large it is
// drawn, the readable floor no page can go under, and that a text never
// takes a tap from what lies under it.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "engine/gfx/Button.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/Image.h"
#include "ui/components/kit/KitText.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/sweep/SweepChecks.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {
namespace {

// Each role as a player sees it on the card paper: its ink reads against the
// paper, and a title stands above a heading, a heading above the body, and no
// role is drawn smaller than the readable floor.
TEST(KitTextTest, EachRoleReadsOnThePaperAtItsOwnSize) {
  test::ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  h.install_services();
  auto* paper = h.mount(std::make_unique<gfx::ColorRect>(UIStyle::COLOR_CARD_PAPER));
  paper->set_full_rect();
  struct Row {
    TextRole role;
    const char* name;
    float least_contrast;  // large display text reads at 3:1, the rest as body text
  } rows[] = {
      {TextRole::Title, "Title", 3.0f},       {TextRole::Heading, "Heading", 3.0f},
      {TextRole::Subtitle, "Subtitle", 4.5f}, {TextRole::Body, "Body", 4.5f},
      {TextRole::Caption, "Caption", 4.5f},   {TextRole::Number, "Number", 4.5f},
      {TextRole::Tag, "Tag", 4.5f},
  };
  std::map<TextRole, KitText*> shown;
  float y = 80;
  for (const Row& r : rows) {
    KitText* t = KitText::add(paper, r.role, "粮仓见底", r.name);
    t->set_position({80, y});
    y += 200;
    shown[r.role] = t;
  }
  h.frames(2);
  const std::optional<gfx::Image> picture = gfx::Image::load(h.screenshot("kit_text_roles"));
  ASSERT_TRUE(picture.has_value());
  const gfx::Color ground = UIStyle::COLOR_CARD_PAPER;
  auto colour = [](gfx::Pixel p) { return gfx::Color{p.r / 255.f, p.g / 255.f, p.b / 255.f, 1}; };
  // The inked rows of a text's box and the ink that stands out most from the paper.
  struct Ink {
    int height = 0;
    float contrast = 1;
  };
  auto ink_of = [&](const gfx::Control* c) {
    const gfx::Rect2 r = c->global_rect();
    Ink ink;
    int top = -1, bottom = -1;
    for (int py = std::max(0, int(r.pos.y)); py < std::min(picture->height(), int(r.end().y)); ++py)
      for (int px = std::max(0, int(r.pos.x)); px < std::min(picture->width(), int(r.end().x)); ++px) {
        const float k = test::sweep::contrast_ratio(colour(picture->pixel(px, py)), ground);
        if (k < 1.5f) continue;
        if (top < 0) top = py;
        bottom = py;
        ink.contrast = std::max(ink.contrast, k);
      }
    ink.height = top < 0 ? 0 : bottom - top + 1;
    return ink;
  };
  std::map<TextRole, Ink> inks;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const Ink ink = ink_of(shown[r.role]);
    inks[r.role] = ink;
    EXPECT_GE(ink.contrast, r.least_contrast);
    EXPECT_GE(ink.height, int(UIStyle::FONT_MIN_READABLE * 0.75f)) << "drawn under the readable floor";
  }
  // One step of the type scale up is an eighth taller at least.
  EXPECT_GE(inks[TextRole::Title].height, inks[TextRole::Heading].height * 9 / 8);
  EXPECT_GE(inks[TextRole::Heading].height, inks[TextRole::Body].height * 9 / 8);
  EXPECT_GE(inks[TextRole::Body].height, inks[TextRole::Caption].height);
  // A caption is quieter than the body it sits under, and still reads.
  EXPECT_LT(inks[TextRole::Caption].contrast, inks[TextRole::Body].contrast);
  paper->queue_free();
  h.frames(1);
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
