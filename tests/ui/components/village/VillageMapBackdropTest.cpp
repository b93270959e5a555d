// The drawn ground of a village map where its painting is not packaged: the
// manor's rammed-earth wall wears its dark coping along its top, and the
// stones and grass tufts scattered over the earth show.

#include "ui/components/village/VillageMapBackdrop.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/gfx/Image.h"
#include "ui/harness/ScreenHarness.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;

float light(const gfx::Pixel& p) { return float(p.r + p.g + p.b) / (3.f * 255.f); }

TEST(VillageMapBackdropTest, TheWallWearsItsDarkCopingOverItsBody) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  auto* ground = h.mount(std::make_unique<VillageMapBackdrop>());
  ground->set_full_rect();
  // A wall round the lower part of the map, open at the gate in its south side: its north side runs
  // straight across at 0.3.
  VillageGroundPlan plan;
  plan.id = "backdrop_test_wall";
  plan.hub = {0.5f, 0.6f};
  plan.gate = {0.5f, 0.9f};
  plan.wall = {{0.05f, 0.3f}, {0.95f, 0.3f}, {0.95f, 0.9f}, {0.05f, 0.9f}};
  ground->set_plan(plan);
  h.frames(2);
  const auto img = gfx::Image::load(h.screenshot("village_backdrop_wall"));
  ASSERT_TRUE(img.has_value());
  const float sx = float(img->width()) / 1080.f, sy = float(img->height()) / 1920.f;
  // Along the north side: the coping a few pixels above the wall's line, the rammed body below it.
  int darker = 0, samples = 0;
  for (float x = 120; x <= 960; x += 40, ++samples) {
    const float top = light(img->pixel(int(x * sx), int(570 * sy)));
    const float body = light(img->pixel(int(x * sx), int(584 * sy)));
    if (top + 0.12f < body) ++darker;
  }
  // A tree may stand in front of the wall here and there; the coping shows along the rest.
  EXPECT_GE(darker * 5, samples * 4) << darker << " of " << samples << " places show the coping";
}

}  // namespace
}  // namespace tv::ui
