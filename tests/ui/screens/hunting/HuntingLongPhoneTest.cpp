// The hunting ground on a 20:9 phone (1080 x 2400, the tall meadow), met as a
// player meets it in the whole app: every word of the page and of its drawn
// meadow reads whole, none shortened to "…" (the meadow's "体力" by the
// health bar among them, at the player's font size).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/RouteScreens.h"
#include "engine/core/Files.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/sweep/SweepChecks.h"
#include "ui/sweep/SweptApp.h"

namespace tv::ui::test {
namespace {

TEST(HuntingLongPhoneTest, EveryWordReadsWhole) {
  ScreenHarness h(ScreenHarness::PHONE_LONG);
  TV_REQUIRE_SCREEN(h);
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  RouteScreens::register_all();
  SweptApp app(h, played_moment("day10", 10));
  ASSERT_TRUE(app.arrive("hunting"));
  ASSERT_TRUE(app.put_all_away());
  std::vector<std::string> cut;
  for (const std::string& f : sweep::screen_faults(h.viewport()))
    for (const char* kind : {"ellipsis\t", "clip\t", "edge\t", "cut\t"})
      if (f.rfind(kind, 0) == 0) cut.push_back(f);
  EXPECT_TRUE(cut.empty()) << testing::PrintToString(cut);
  EXPECT_TRUE(h.is_seen(h.find_text("体力"))) << "the meadow's label by the health bar";
  EXPECT_NE(h.screenshot("hunting_long_phone"), "");
}

}  // namespace
}  // namespace tv::ui::test
