// The store on a 720 phone, met as a player meets it in the whole app (its
// safe area, the router's back button, the cards put away) in a new game: on every tab each text, card
// button, tab and bottom action lies within the screen, whole, never shortened to an ellipsis.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/RouteScreens.h"
#include "engine/core/Files.h"
#include "engine/gfx/ScrollContainer.h"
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

class StorageNarrowTest : public ::testing::TestWithParam<Played> {};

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

TEST_P(StorageNarrowTest, EveryTabFitsTheScreen) {
  ScreenHarness h(ScreenHarness::PHONE_SMALL);
  TV_REQUIRE_SCREEN(h);
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  RouteScreens::register_all();
  SweptApp app(h, played_moment(GetParam().name, GetParam().day));
  ASSERT_TRUE(app.arrive("inventory"));
  ASSERT_TRUE(app.put_all_away());
  gfx::Control* page = app.router()->current_screen();
  ASSERT_NE(page, nullptr);
  for (const char* tab : {"TabAll", "TabFood", "TabMaterial", "TabMilitary", "TabHerb", "TabContract"}) {
    SCOPED_TRACE(tab);
    auto* button = dynamic_cast<gfx::Control*>(page->find_child(tab, true));
    ASSERT_NE(button, nullptr);
    // A player scrolls the list to the tabs.
    if (auto* scroll = dynamic_cast<gfx::ScrollContainer*>(page->find_child("Scroll", true))) {
      scroll->ensure_control_visible(button);
      h.frames(2);
    }
    ASSERT_TRUE(h.tap(button));
    h.frames(4);
    EXPECT_TRUE(h.texts_outside_screen().empty()) << testing::PrintToString(h.texts_outside_screen());
    EXPECT_TRUE(cut_faults(h).empty()) << testing::PrintToString(cut_faults(h));
  }
  EXPECT_NE(h.screenshot(std::string("storage_narrow_") + GetParam().name), "");
  // The page's own actions stay in sight under the list, none past the right edge.
  for (int i = 0; i < 4; ++i) {
    auto* c = dynamic_cast<gfx::Control*>(page->find_child("BottomAction" + std::to_string(i), true));
    if (c == nullptr || !c->is_visible()) continue;
    EXPECT_TRUE(h.is_seen(c)) << i;
    EXPECT_LE(c->global_rect().end().x, 720.5f) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Played, StorageNarrowTest, ::testing::Values(Played{"new_game", 1}),
                         [](const ::testing::TestParamInfo<Played>& info) { return info.param.name; });

}  // namespace
}  // namespace tv::ui::test
