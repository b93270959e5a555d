// The store on a 720 phone, met as a player meets it in the whole app (its
// safe area, the router's back button, the cards put away) in a new game: on every tab each text, card
// button, tab and bottom action lies within the screen, whole, never shortened to an ellipsis.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gfx/ScrollContainer.h"
#include "ui/harness/NarrowPhoneApp.h"

namespace tv::ui::test {
namespace {

struct Played {
  const char* name;
  int64_t day;
};

class StorageNarrowTest : public ::testing::TestWithParam<Played> {};

TEST_P(StorageNarrowTest, EveryTabFitsTheScreen) {
  NarrowPhoneApp phone(GetParam().name, GetParam().day);
  ScreenHarness& h = phone.h;
  TV_REQUIRE_SCREEN(h);
  gfx::Control* page = phone.open("inventory");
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
    EXPECT_TRUE(phone.cut_faults().empty()) << testing::PrintToString(phone.cut_faults());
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
