// The spotlight a guide lays round its target: the hole stays bright and takes
// taps, the rest of the screen is dimmed and takes none; a target off the
// screen, or too thin to tap, dims everything.
#include "ui/components/kit/SpotlightDim.h"

#include <gtest/gtest.h>

#include "engine/gfx/Button.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/Image.h"
#include "ui/harness/ScreenHarness.h"

namespace tv::ui::test {
namespace {

struct Case {
  const char* what;
  gfx::Rect2 hole;
  bool target_lit;  // whether the button under the hole stays bright and takes a tap
};

const Case CASES[] = {
    {"a hole in the middle", {340, 860, 400, 200}, true},
    {"a hole clipped by the right edge", {500, 860, 700, 200}, true},
    {"a hole wholly off the screen", {1200, 2000, 300, 300}, false},
    {"a hole one pixel thin", {340, 860, 1, 200}, false},
};

// Light of a design point in the picture (0 black, 1 white).
float light_at(const gfx::Image& img, gfx::Vec2 at) {
  const gfx::Pixel p =
      img.pixel(int(at.x / 1080 * float(img.width())), int(at.y / 1920 * float(img.height())));
  return (p.r + p.g + p.b) / (3.f * 255.f);
}

TEST(SpotlightDimTest, TheHoleStaysBrightAndTappableAndTheRestIsDimmed) {
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.what);
    ScreenHarness h;
    TV_REQUIRE_SCREEN(h);
    auto* page = h.mount(std::make_unique<gfx::ColorRect>(gfx::Color{1, 1, 1, 1}, "Page"));
    page->set_full_rect();
    // A flat white button under the middle of the screen, and one in a corner.
    auto* target = page->make_child<gfx::Button>("", "Target");
    target->set_position({440, 900});
    target->set_size({200, 120});
    auto* corner = page->make_child<gfx::Button>("", "Corner");
    corner->set_position({40, 40});
    corner->set_size({200, 120});
    int target_taps = 0, corner_taps = 0;
    target->pressed.connect([&] { ++target_taps; });
    corner->pressed.connect([&] { ++corner_taps; });

    auto* host = h.mount(std::make_unique<gfx::Control>("Guide"));
    host->set_full_rect();
    host->set_mouse_filter(gfx::MouseFilter::Ignore);
    SpotlightDim dim;
    dim.build(*host, gfx::Color{0, 0, 0, 0.5f});
    h.frame();
    dim.cover({1080, 1920}, c.hole);
    h.frame();

    const auto img = gfx::Image::load(h.screenshot("spotlight_dim"));
    ASSERT_TRUE(img.has_value());
    EXPECT_LT(light_at(*img, {20, 1900}), 0.6f) << "the foot of the screen is dimmed";
    EXPECT_LT(light_at(*img, {20, 20}), 0.6f) << "the corner is dimmed";
    if (c.target_lit) {
      EXPECT_GT(light_at(*img, {c.hole.pos.x + 4, c.hole.pos.y + 4}), 0.95f) << "the hole is not dimmed";
    } else {
      EXPECT_LT(light_at(*img, {540, 960}), 0.6f) << "the middle is dimmed too";
    }

    h.tap_at({540, 960});
    h.tap_at({140, 100});
    EXPECT_EQ(target_taps, c.target_lit ? 1 : 0) << "only a tap in the hole reaches what lies under it";
    EXPECT_EQ(corner_taps, 0) << "the dim takes every tap outside the hole";

    dim.clear();
    h.frame();
    h.tap_at({140, 100});
    EXPECT_EQ(corner_taps, 1) << "a cleared dim takes nothing";
  }
}

}  // namespace
}  // namespace tv::ui::test
