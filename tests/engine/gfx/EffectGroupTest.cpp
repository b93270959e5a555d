// Effects on a control and on a whole subtree (an effect group), with their
// plain fallbacks, through the real frame loop: what a player sees.

#include "engine/gfx/EffectGroup.h"

#include <gtest/gtest.h>

#include "OffscreenApp.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/TextFinder.h"
#include "engine/gfx/TextureRect.h"

namespace tv::gfx {
namespace {

using test::color_near;
using test::describe;

const Color kGreen{0, 0.6f, 0, 1};
const Color kRed{0.8f, 0, 0, 1};
const Color kInk{0.1f, 0.05f, 0.2f, 1};

// A green page with a red card in an effect group at (140, 560), 800 x 800.
struct EffectScreen : testing::Test {
  void SetUp() override {
    if (!a.ok()) GTEST_SKIP() << "no offscreen app";
    a.ui().add_child(std::make_unique<ColorRect>(kGreen))->set_full_rect();
    card = a.ui().add_child(std::make_unique<EffectGroup>("Card"));
    card->set_rect({{140, 560}, {800, 800}});
    card->add_child(std::make_unique<ColorRect>(kRed))->set_full_rect();
    button = card->make_child<Button>("出发");
    button->set_rect({{300, 600}, {200, 120}});
    button->pressed.connect([this] { ++presses; });
  }
  Pixel at(const Image& img, Vec2 design) {
    return test::OffscreenApp::at(img, design, a.app().window().scale());
  }
  Image shot() {
    a.step();
    return a.capture();
  }
  MaterialRef ink(float progress, Vec2 origin) {
    auto m = std::make_shared<Material>("ink_dissolve");
    m->set_param("dissolve_progress", progress);
    m->set_param("origin", origin);
    m->set_param("screen_size", Vec2{800, 800});
    m->set_param("ink_color", kInk);
    return m;
  }
  test::OffscreenApp a;
  EffectGroup* card = nullptr;
  Button* button = nullptr;
  int presses = 0;
  // Corners of the card, a little inside, and the page outside it.
  const Vec2 near_corner{170, 590}, far_corner{910, 1330}, page{60, 200};
};

TEST_F(EffectScreen, AGroupDrawsItsSubtreeAsOnePictureThroughItsMaterial) {
  struct Case {
    const char* name;
    std::function<void()> set;
    Color near, far;
  };
  const Case cases[] = {
      {"no material: drawn plain", [&] { card->set_material(nullptr); }, kRed, kRed},
      {"ink at rest (1) is clear",
       [&] {
         card->set_material(ink(1.f, {0, 0}));
       },
       kRed, kRed},
      {"ink at 0 covers the card",
       [&] {
         card->set_material(ink(0.f, {0, 0}));
       },
       kInk, kInk},
      {"half way from the top-left",
       [&] {
         card->set_material(ink(0.5f, {0, 0}));
       },
       kInk, kRed},
      {"half way from the bottom-right",
       [&] {
         card->set_material(ink(0.5f, {1, 1}));
       },
       kRed, kInk},
  };
  for (const auto& c : cases) {
    c.set();
    Image img = shot();
    EXPECT_TRUE(color_near(at(img, near_corner), c.near, 14))
        << c.name << " near " << describe(at(img, near_corner));
    EXPECT_TRUE(color_near(at(img, far_corner), c.far, 14))
        << c.name << " far " << describe(at(img, far_corner));
    EXPECT_TRUE(color_near(at(img, page), kGreen, 8))
        << c.name << ": the page outside the group is untouched";
  }

  // The group's own fade applies to the picture as a whole.
  card->set_material(nullptr);
  card->set_modulate({1, 1, 1, 0.5f});
  Image faded = shot();
  Color half = Color::lerp(kGreen, kRed, 0.5f);
  EXPECT_TRUE(color_near(at(faded, far_corner), half, 14)) << describe(at(faded, far_corner));

  // Children inside a group are pressed as usual; one outside its picture is
  // neither seen nor hit. The pool reuses its target.
  a.tap(TextFinder::tap_point(button));
  EXPECT_EQ(presses, 1);
  auto* outside = card->make_child<Button>("外面");
  outside->set_rect({{300, 900}, {200, 100}});
  a.step();
  EXPECT_EQ(TextFinder::find(&a.ui(), "外面"), nullptr);
  EXPECT_NE(a.ui().control_at(outside->global_rect().pos + Vec2{100, 50}), outside);
  a.step(30);
  EXPECT_EQ(a.app().renderer().pooled_targets(), 1);
}

TEST_F(EffectScreen, WithEffectsOffTheFallbackDrawsTheSameStory) {
  a.app().renderer().set_effects_enabled(false);
  card->set_material(ink(1.f, {0, 0}));
  Image clear = shot();
  EXPECT_TRUE(color_near(at(clear, near_corner), kRed, 14)) << describe(at(clear, near_corner));
  card->set_material(ink(0.f, {0, 0}));
  Image covered = shot();
  EXPECT_TRUE(color_near(at(covered, far_corner), kInk, 14)) << describe(at(covered, far_corner));
  card->set_material(ink(0.5f, {0, 0}));
  Image half = shot();
  // No spreading without the effect: the ink comes up evenly.
  EXPECT_TRUE(color_near(at(half, near_corner), Color::lerp(kRed, kInk, 0.5f), 14))
      << describe(at(half, near_corner));
  EXPECT_EQ(at(half, near_corner), at(half, far_corner));
  a.app().renderer().set_effects_enabled(true);
}

TEST_F(EffectScreen, AMaterialOnOneControlAndAMaskedReveal) {
  // A transparent cover over the whole page, as the screen transition uses.
  auto* cover = a.ui().add_child(std::make_unique<ColorRect>(Color{1, 1, 1, 0}));
  cover->set_full_rect();
  cover->set_mouse_filter(MouseFilter::Ignore);
  cover->set_material(ink(1.f, {0.5f, 0.5f}));
  Image clear = shot();
  EXPECT_TRUE(color_near(at(clear, page), kGreen, 8)) << describe(at(clear, page));
  cover->set_material(ink(0.f, {0.5f, 0.5f}));
  Image inked = shot();
  EXPECT_TRUE(color_near(at(inked, page), kInk, 14)) << describe(at(inked, page));
  EXPECT_TRUE(color_near(at(inked, far_corner), kInk, 14));
  cover->hide();

  // A tilled-ground layer shown only inside its plot mask (left half opaque).
  Image mask_img(8, 8), soil(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      mask_img.set_pixel(x, y, {255, 255, 255, uint8_t(x < 4 ? 255 : 0)});
      soil.set_pixel(x, y, {90, 60, 20, 255});
    }
  auto* layer = a.ui().add_child(std::make_unique<TextureRect>(Texture::from_image(std::move(soil))));
  layer->set_rect({{0, 0}, {400, 400}});
  auto reveal = std::make_shared<Material>("reveal");
  reveal->set_texture("mask_texture", Texture::from_image(std::move(mask_img)));
  reveal->set_param("reveal_progress", 0.f);
  layer->set_material(reveal);
  const Vec2 left{100, 200}, right{300, 200};
  const Color earth = Color::hex(0x5A3C14);
  Image none = shot();
  EXPECT_TRUE(color_near(at(none, left), kGreen, 8))
      << "0: nothing of the layer " << describe(at(none, left));
  reveal->set_param("reveal_progress", 1.f);
  Image all = shot();
  EXPECT_TRUE(color_near(at(all, left), earth, 10)) << "1: all of it " << describe(at(all, left));
  EXPECT_TRUE(color_near(at(all, right), kGreen, 8))
      << "but only inside the mask " << describe(at(all, right));
}

}  // namespace
}  // namespace tv::gfx
