// The ledger page on a 720 phone, met as a player meets it in the whole app, in
// a new game, on day 10 (a phase's ledger) and past the month (the chapter's):
// its day, its actions and their lines lie within the screen, whole, never
// shortened to an ellipsis.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/RouteScreens.h"
#include "engine/core/Files.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/routing/AppRouter.h"
#include "ui/sweep/SweepChecks.h"
#include "ui/sweep/SweptApp.h"

namespace tv::ui::test {
namespace {

struct Played {
  const char* name;
  int64_t day;
};

void PrintTo(const Played& p, std::ostream* os) { *os << p.name; }

class EndingNarrowTest : public ::testing::TestWithParam<Played> {};

std::vector<std::string> cut_faults(ScreenHarness& h) {
  std::vector<std::string> out;
  for (const std::string& f : sweep::screen_faults(h.viewport()))
    for (const char* kind : {"cut\t", "clip\t", "edge\t", "ellipsis\t"})
      if (f.rfind(kind, 0) == 0) out.push_back(f);
  return out;
}

TEST_P(EndingNarrowTest, TheLedgerReadsWholeOnASmallPhone) {
  ScreenHarness h(ScreenHarness::PHONE_SMALL);
  TV_REQUIRE_SCREEN(h);
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  RouteScreens::register_all();
  SweptApp app(h, played_moment(GetParam().name, GetParam().day));
  ASSERT_TRUE(app.arrive("chapter_ending"));
  ASSERT_TRUE(app.put_all_away());
  h.frames(4);
  EXPECT_NE(h.find_text("第", true), nullptr);
  EXPECT_TRUE(h.texts_outside_screen().empty()) << testing::PrintToString(h.texts_outside_screen());
  EXPECT_TRUE(cut_faults(h).empty()) << testing::PrintToString(cut_faults(h));
  EXPECT_NE(h.screenshot(std::string("ending_narrow_") + GetParam().name), "");
}

INSTANTIATE_TEST_SUITE_P(Played, EndingNarrowTest,
                         ::testing::Values(Played{"new_game", 1}, Played{"day10", 10}, Played{"day31", 31}),
                         [](const ::testing::TestParamInfo<Played>& info) { return info.param.name; });

}  // namespace
}  // namespace tv::ui::test
