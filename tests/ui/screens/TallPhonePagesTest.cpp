// Pages on a 20:9 phone (1080 x 2400), met as a player meets them in the whole
// app on day 10: no flat band a fifth of the screen high stands empty on the
// page (the workshop's hero and recipe card take the height to spare, the pawn
// shop's facade its own height where the counter leaves room), and the page's
// main button stays in view.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/RouteScreens.h"
#include "engine/core/Files.h"
#include "engine/gfx/Image.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/sweep/SweepChecks.h"
#include "ui/sweep/SweptApp.h"

namespace tv::ui::test {
namespace {

struct Page {
  const char* route;
  const char* button;  // the text of the button that must stay in view
};

class TallPhonePagesTest : public ::testing::TestWithParam<Page> {};

TEST_P(TallPhonePagesTest, NoBandStandsEmptyAndTheButtonStaysInView) {
  ScreenHarness h(ScreenHarness::PHONE_LONG);
  TV_REQUIRE_SCREEN(h);
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  RouteScreens::register_all();
  SweptApp app(h, played_moment("day10", 10));
  ASSERT_TRUE(app.arrive(GetParam().route));
  ASSERT_TRUE(app.put_all_away());
  h.frames(4);
  const std::string path = h.screenshot(std::string("tall_phone_") + GetParam().route);
  auto picture = gfx::Image::load(path);
  ASSERT_TRUE(picture.has_value());
  EXPECT_TRUE(sweep::empty_page_faults(h.viewport(), *picture).empty());
  const gfx::Control* button = h.find_text(GetParam().button);
  ASSERT_NE(button, nullptr) << GetParam().button;
  EXPECT_TRUE(h.is_seen(button)) << GetParam().button;
}

INSTANTIATE_TEST_SUITE_P(Pages, TallPhonePagesTest,
                         ::testing::Values(Page{"workshop", "分配工匠"}, Page{"pawn_shop", "典当"}),
                         [](const ::testing::TestParamInfo<Page>& info) { return info.param.route; });

}  // namespace
}  // namespace tv::ui::test
