// The farm field on a 720 phone, met as a player meets it in the whole app
// (its safe area, the router's back button, the cards put away) in a new game,
// on day 10 and past the month: the header, the field, the plot's card, every
// tool and the log rows lie within the screen, whole, none shortened to an
// ellipsis; the rows scroll under the header rather than run past its foot.

#include <gtest/gtest.h>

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

class FarmNarrowTest : public ::testing::TestWithParam<Played> {};

// What would show a player a cut, clipped or shortened text or box on screen now.
// The date band's own shortened date and weather are the band's, not the page's.
std::vector<std::string> cut_faults(ScreenHarness& h) {
  std::vector<std::string> out;
  for (const std::string& f : sweep::screen_faults(h.viewport())) {
    const gfx::Control* c = h.find_text(f.substr(f.find('\t') + 1));
    if (c != nullptr && c->get_path().find("/TopStatusBar/HeaderPanel/") != std::string::npos) continue;
    for (const char* kind : {"cut\t", "clip\t", "edge\t", "ellipsis\t"})
      if (f.rfind(kind, 0) == 0) out.push_back(f);
  }
  return out;
}

TEST_P(FarmNarrowTest, TheWholePageFitsTheScreen) {
  ScreenHarness h(ScreenHarness::PHONE_SMALL);
  TV_REQUIRE_SCREEN(h);
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  RouteScreens::register_all();
  SweptApp app(h, played_moment(GetParam().name, GetParam().day));
  ASSERT_TRUE(app.arrive("farm_field"));
  ASSERT_TRUE(app.put_all_away());
  gfx::Control* page = app.router()->current_screen();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(h.texts_outside_screen().empty()) << testing::PrintToString(h.texts_outside_screen());
  EXPECT_TRUE(cut_faults(h).empty()) << testing::PrintToString(cut_faults(h));
  EXPECT_NE(h.screenshot(std::string("farm_narrow_") + GetParam().name), "");
  for (int i = 1; i <= 6; ++i) {
    auto* tool = dynamic_cast<gfx::Control*>(page->find_child("ToolBtn" + std::to_string(i), true));
    if (tool == nullptr || !tool->is_visible()) continue;
    const gfx::Rect2 r = tool->global_rect();
    EXPECT_TRUE(r.pos.x >= -0.5f && r.end().x <= 720.5f) << "tool " << i << " runs past the screen's side";
  }
}

INSTANTIATE_TEST_SUITE_P(Played, FarmNarrowTest,
                         ::testing::Values(Played{"new_game", 1}, Played{"day10", 10}, Played{"day31", 31}),
                         [](const ::testing::TestParamInfo<Played>& info) { return info.param.name; });

}  // namespace
}  // namespace tv::ui::test
