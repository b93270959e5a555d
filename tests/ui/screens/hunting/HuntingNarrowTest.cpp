// The hunting ground on a 720 phone, met as a player meets it in the whole
// app, in a new game, on day 10 and past the month: the status line and the
// ad entry read whole (neither shortened to "…"), and no two texts of the page
// lie over each other (the tools line under the dial above the notice).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/harness/NarrowPhoneApp.h"

namespace tv::ui::test {
namespace {

struct Played {
  const char* name;
  int64_t day;
};

class HuntingNarrowTest : public ::testing::TestWithParam<Played> {};

TEST_P(HuntingNarrowTest, TheHeadReadsWholeAndNoTextsOverlap) {
  NarrowPhoneApp phone(GetParam().name, GetParam().day);
  ScreenHarness& h = phone.h;
  TV_REQUIRE_SCREEN(h);
  gfx::Control* page = phone.open("hunting");
  ASSERT_NE(page, nullptr);
  std::vector<std::string> faults = phone.cut_faults();
  for (const std::string& f : sweep::screen_faults(h.viewport()))
    if (f.rfind("overlap\t", 0) == 0) faults.push_back(f);
  // The meadow's own drawn label ("体力" by the health bar) is the picture's, not the page's.
  std::erase_if(faults, [](const std::string& f) { return f == "ellipsis\t体力"; });
  EXPECT_TRUE(faults.empty()) << testing::PrintToString(faults);
  for (const char* name : {"HuntingCountdownStatus", "HuntingTrackRefreshButton", "AnimalSelector"}) {
    const auto* c = dynamic_cast<const gfx::Control*>(page->find_child(name, true));
    ASSERT_NE(c, nullptr) << name;
    const gfx::Rect2 r = c->global_rect();
    EXPECT_TRUE(r.pos.x >= 0 && r.end().x <= 720) << name << " runs past the screen's side";
  }
  // The three rows of the head one under another.
  const auto rect = [&](const char* name) {
    return dynamic_cast<const gfx::Control*>(page->find_child(name, true))->global_rect();
  };
  EXPECT_LE(rect("HuntingStatusBar").end().y, rect("HuntingTrackRefreshButton").pos.y);
  EXPECT_LE(rect("HuntingTrackRefreshButton").end().y, rect("AnimalSelector").pos.y);
}

INSTANTIATE_TEST_SUITE_P(Played, HuntingNarrowTest,
                         ::testing::Values(Played{"new_game", 1}, Played{"day10", 10}, Played{"day31", 31}),
                         [](const ::testing::TestParamInfo<Played>& info) { return info.param.name; });

}  // namespace
}  // namespace tv::ui::test
