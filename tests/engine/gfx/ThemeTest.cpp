// Themes: a kit variant in one line, subtree themes, own values over themed
// ones, and font scaling with its floor; through the real frame loop.

#include "engine/gfx/Theme.h"

#include <gtest/gtest.h>

#include "OffscreenApp.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/Panel.h"
#include "engine/gfx/VBoxContainer.h"

namespace tv::gfx {
namespace {

using test::color_near;
using test::describe;

const Color kSeal = Color::hex(0xB02A20);
const Color kParchment = Color::hex(0xE8D5A8);

// Builds a new Theme on each call, so a test may change its copy in place without touching the
// next test. It has entries for the "PrimaryButton" variation only, so a button without that
// variation keeps the engine's default look.
ThemeRef kit_theme() {
  auto t = std::make_shared<Theme>();
  StyleBoxFlat seal;
  seal.bg_color = kSeal;
  seal.set_corner_radius_all(4);
  seal.content_margin = {24, 12, 24, 12};
  t->set_stylebox("PrimaryButton", "normal", seal);
  t->set_color("PrimaryButton", "font_color", Color{1, 1, 1, 1});
  t->set_font("PrimaryButton", FontRole::Kaiti);
  t->set_font_size("PrimaryButton", 36);
  return t;
}

// GTEST_SKIP in SetUp also keeps the test body from running, so no body sees col while it is still
// null. The tree under a.ui() owns the widgets; col and the pointers in the tests only borrow
// them.
struct ThemeScreen : testing::Test {
  void SetUp() override {
    if (!a.ok()) GTEST_SKIP() << "no offscreen app";
    a.ui().set_theme(kit_theme());
    auto* bg = a.ui().add_child(std::make_unique<Panel>("Paper"));
    bg->set_full_rect();
    StyleBoxFlat paper;
    paper.bg_color = kParchment;
    bg->set_style(paper);
    col = a.ui().add_child(std::make_unique<VBoxContainer>("Column"));
    col->set_rect({{40, 40}, {1000, 1800}});
  }
  test::OffscreenApp a;
  VBoxContainer* col = nullptr;
};

TEST_F(ThemeScreen, AKitButtonIsOneLineAndASubtreeThemeStaysInItsSubtree) {
  Button* kit = col->make_child<Button>("出发");
  // This name is the key under which kit_theme() stored its entries; the button's caption plays no
  // part in the lookup.
  kit->set_theme_type_variation("PrimaryButton");
  Button* plain = col->make_child<Button>("返回");
  auto* card = col->make_child<VBoxContainer>("Card");
  auto card_theme = std::make_shared<Theme>();
  card_theme->set_color("Label", "font_color", kSeal);
  card->set_theme(card_theme);
  Label* inside = card->make_child<Label>("卡片里的字");
  Label* own = card->make_child<Label>("自己定的颜色");
  own->set_color(Color{0, 0, 1, 1});
  Label* outside = col->make_child<Label>("卡片外的字");
  a.step();

  EXPECT_EQ(kit->font_role(), FontRole::Kaiti);
  EXPECT_EQ(kit->font_size(), 36);
  EXPECT_EQ(plain->font_size(), 32) << "the engine's default look";
  EXPECT_EQ(inside->color(), kSeal);
  EXPECT_EQ(own->color(), (Color{0, 0, 1, 1})) << "a control's own value wins";
  // The label is a sibling of the card, so it shows that the card's colour does not leak out to
  // its parent's other children.
  EXPECT_EQ(outside->color(), (Color{0.1f, 0.08f, 0.06f, 1.f}));

  // What a player sees: the seal-red kit button, the dark wood plain one.
  const float k = a.app().window().scale();
  Image img = a.capture();
  // (6, 6) lies past the 4-unit corner radius and inside the 24 by 12 content margin, so the
  // sample hits plain background, neither the rounded corner nor the caption.
  Pixel kit_px = test::OffscreenApp::at(img, kit->global_position() + Vec2{6, 6}, k);
  Pixel plain_px = test::OffscreenApp::at(img, plain->global_position() + Vec2{6, 6}, k);
  EXPECT_TRUE(color_near(kit_px, kSeal, 12)) << describe(kit_px);
  EXPECT_TRUE(color_near(plain_px, Color::hex(0x3E2A1F), 12)) << describe(plain_px);

  // A theme changed later shows at the next frame.
  auto t = a.ui().theme();
  // The same Theme object is edited in place and set_theme is not called again, so the change
  // itself has to reach the button.
  StyleBoxFlat green;
  green.bg_color = Color::hex(0x35572C);
  green.content_margin = {24, 12, 24, 12};
  t->set_stylebox("PrimaryButton", "normal", green);
  a.step();
  img = a.capture();
  kit_px = test::OffscreenApp::at(img, kit->global_position() + Vec2{6, 6}, k);
  EXPECT_TRUE(color_near(kit_px, Color::hex(0x35572C), 12)) << describe(kit_px);
}

TEST_F(ThemeScreen, FontScalingKeepsEveryTextAtOrAboveItsFloorAndNeverCompounds) {
  struct Row {
    int base;
    int small, medium, large;
  };
  // The floor of 28 is applied before the scale, and the product is rounded. Base 24 at 1.3 gives
  // 28 * 1.3 = 36.4, so 36, where scaling first would give 31. Base 30 at 1.15 gives 34.5, so 35.
  const Row rows[] = {{16, 28, 32, 36}, {20, 28, 32, 36}, {24, 28, 32, 36}, {28, 28, 32, 36},
                      {30, 30, 35, 39}, {32, 32, 37, 42}, {36, 36, 41, 47}, {44, 44, 51, 57}};
  std::vector<Label*> labels;
  for (const Row& r : rows) {
    Label* l = col->make_child<Label>("字号" + std::to_string(r.base));
    l->set_font_size(r.base);
    labels.push_back(l);
  }
  Button* button = col->make_child<Button>("按钮");  // its base comes from the theme: 32
  // An overlay that keeps its own scaling whatever the page does.
  auto* overlay = col->make_child<VBoxContainer>("Overlay");
  auto fixed = std::make_shared<Theme>();
  // The nearest theme that sets a scaling replaces the page's and is not multiplied with it: base
  // 20 is raised to 28 and stays there under each preset.
  fixed->set_font_scaling({1.0, 28});
  overlay->set_theme(fixed);
  Label* steady = overlay->make_child<Label>("设置");
  steady->set_font_size(20);
  a.step();
  EXPECT_EQ(labels[1]->font_size(), 20) << "no scaling set anywhere: the base as it is";

  const ThemeRef& page = a.ui().theme();
  // The pointer to member picks which column of Row is expected, so one body checks all three
  // presets.
  auto expect_sizes = [&](double scale, int Row::*column, const char* preset) {
    page->set_font_scaling({scale, 28});
    a.step();
    for (size_t i = 0; i < labels.size(); ++i) {
      EXPECT_EQ(labels[i]->font_size(), rows[i].*column) << preset << " base " << rows[i].base;
      EXPECT_EQ(labels[i]->base_font_size(), rows[i].base) << "the base is kept";
    }
    EXPECT_EQ(button->font_size(), rows[5].*column) << preset << " button";
    EXPECT_EQ(steady->font_size(), 28) << preset << " overlay";
  };
  expect_sizes(1.3, &Row::large, "large");
  // Row 7 has base 44, which is 57 at large and 44 at small, a gap wide enough to show in the
  // laid-out height.
  const float tall = labels[7]->size().y;
  expect_sizes(1.0, &Row::small, "small");
  EXPECT_LT(labels[7]->size().y, tall) << "the layout follows the size";
  // Returning to a preset must give the same sizes as before. If the scale were applied to the
  // last result, 57 would grow to 74 here.
  expect_sizes(1.3, &Row::large, "large again");
  EXPECT_FLOAT_EQ(labels[7]->size().y, tall);
  expect_sizes(1.15, &Row::medium, "medium");
}

}  // namespace
}  // namespace tv::gfx
