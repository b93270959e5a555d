// The grain market as a new player first meets it, its guide's pointing step
// over the price board: the board's words read on its dark wood under the
// step's tint, on each phone (the trend above all, which says where the price
// goes).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/RouteScreens.h"
#include "engine/core/Files.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/TextFinder.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/sweep/SweepChecks.h"
#include "ui/sweep/SweptApp.h"

namespace tv::ui::test {
namespace {

struct Case {
  const char* state;
  int64_t day;
  gfx::Size2i phone;
};

// Gives failure messages a readable case in place of raw bytes. GoogleTest finds it by argument
// lookup, so it must stay in the same namespace as Case.
void PrintTo(const Case& c, std::ostream* os) { *os << c.state << " " << c.phone.w << "x" << c.phone.h; }

class GrainMarketCoachTest : public ::testing::TestWithParam<Case> {};

TEST_P(GrainMarketCoachTest, TheBoardReadsUnderThePointingStep) {
  const Case c = GetParam();
  // The harness is local to the test because its size comes from the parameter.
  ScreenHarness h(c.phone);
  TV_REQUIRE_SCREEN(h);
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  RouteScreens::register_all();
  SweptApp app(h, played_moment(c.state, c.day));
  ASSERT_TRUE(app.arrive("grain_market"));
  bool coached = false;
  // Puts away whatever cards come before the pointing step. An empty name means no card is left,
  // so the loop ends and the assertion after it fails; eight passes is the limit if cards keep
  // coming.
  for (int i = 0; i < 8 && !coached; ++i) {
    const std::string card = app.card_up();
    if (card.empty()) break;
    if (card == "coach") {
      coached = true;
      break;
    }
    // Thirty frames of 0.1 s let three seconds pass before the intro is put away.
    if (card == "intro") h.frames(30, 0.1);
    ASSERT_TRUE(app.put_away()) << card;
  }
  ASSERT_TRUE(coached) << "the page's guide points at the board";
  const std::string name = std::string("grain_market_coach_") + c.state + "_" + std::to_string(c.phone.w) +
                           "x" + std::to_string(c.phone.h);
  // The contrast check compares the texts now on screen with this picture, so no frame may run
  // between the two.
  const std::optional<gfx::Image> picture = gfx::Image::load(h.screenshot(name));
  ASSERT_TRUE(picture.has_value());
  EXPECT_THAT(sweep::contrast_faults(gfx::TextFinder::seen_texts(&h.viewport()), *picture),
              ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Played, GrainMarketCoachTest,
                         ::testing::Values(Case{"new_game", 1, ScreenHarness::PORTRAIT},
                                           Case{"new_game", 1, ScreenHarness::PHONE_SMALL},
                                           Case{"day31", 31, ScreenHarness::PHONE_LONG}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           // The size has to be part of the name: new_game appears with two
                           // phones, and GoogleTest requires each instantiated name to be unique.
                           return std::string(info.param.state) + "_" + std::to_string(info.param.phone.w) +
                                  "x" + std::to_string(info.param.phone.h);
                         });

}  // namespace
}  // namespace tv::ui::test
