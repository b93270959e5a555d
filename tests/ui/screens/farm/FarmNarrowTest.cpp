// The farm field on a 720 phone, met as a player meets it in the whole app
// (its safe area, the router's back button, the cards put away) in a new game,
// on day 10 and past the month: the header, the field, the plot's card, every
// tool and the log rows lie within the screen, whole, none shortened to an
// ellipsis, no text drawn too small to read; the rows scroll under the header
// rather than run past its foot.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gfx/Label.h"
#include "engine/gfx/ScrollContainer.h"
#include "ui/harness/NarrowPhoneApp.h"

namespace tv::ui::test {
namespace {

struct Played {
  const char* name;
  int64_t day;
};

class FarmNarrowTest : public ::testing::TestWithParam<Played> {};

TEST_P(FarmNarrowTest, TheWholePageFitsTheScreen) {
  NarrowPhoneApp phone(GetParam().name, GetParam().day);
  ScreenHarness& h = phone.h;
  TV_REQUIRE_SCREEN(h);
  gfx::Control* page = phone.open("farm_field");
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(h.texts_outside_screen().empty()) << testing::PrintToString(h.texts_outside_screen());
  EXPECT_TRUE(phone.cut_faults().empty()) << testing::PrintToString(phone.cut_faults());
  // The crop seals on the plots, drawn with the field at the phone's width, stay readable.
  std::vector<std::string> small;
  for (const std::string& f : sweep::screen_faults(h.viewport()))
    if (f.rfind("small\t", 0) == 0) small.push_back(f);
  EXPECT_TRUE(small.empty()) << testing::PrintToString(small);
  EXPECT_NE(h.screenshot(std::string("farm_narrow_") + GetParam().name), "");
  for (int i = 1; i <= 6; ++i) {
    auto* tool = dynamic_cast<gfx::Control*>(page->find_child("ToolBtn" + std::to_string(i), true));
    if (tool == nullptr || !tool->is_visible()) continue;
    const gfx::Rect2 r = tool->global_rect();
    EXPECT_TRUE(r.pos.x >= -0.5f && r.end().x <= 720.5f) << "tool " << i << " runs past the screen's side";
  }
}

// The plot's look (查看详情) opens its card: the card, its words, its change rows and the dew
// bar's line under it stand whole within the phone.
TEST_P(FarmNarrowTest, TheLookAtAPlotFitsTheScreen) {
  NarrowPhoneApp phone(GetParam().name, GetParam().day);
  ScreenHarness& h = phone.h;
  TV_REQUIRE_SCREEN(h);
  gfx::Control* page = phone.open("farm_field");
  ASSERT_NE(page, nullptr);
  gfx::Control* look = nullptr;
  for (int i = 1; i <= 6 && look == nullptr; ++i) {
    auto* tool = dynamic_cast<gfx::Control*>(page->find_child("ToolBtn" + std::to_string(i), true));
    if (tool != nullptr && tool->is_visible() && tool->find_child("Title", true) != nullptr &&
        dynamic_cast<gfx::Label*>(tool->find_child("Title", true))->text() == "查看详情")
      look = tool;
  }
  ASSERT_NE(look, nullptr) << "no 查看详情 tool";
  // A player drags the page until the tool is in view.
  for (tv::Node* n = look->get_parent(); n != nullptr; n = n->get_parent())
    if (auto* scroll = dynamic_cast<gfx::ScrollContainer*>(n)) scroll->ensure_control_visible(look);
  h.advance(0.1);
  ASSERT_TRUE(h.tap(look));
  h.advance(1.5);
  auto* panel = dynamic_cast<gfx::Control*>(page->find_child("FarmResultPopup", true));
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->is_visible_in_tree());
  const gfx::Rect2 card = dynamic_cast<gfx::Control*>(panel->find_child("Panel", true))->global_rect();
  EXPECT_TRUE(card.pos.x >= -0.5f && card.end().x <= 720.5f && card.pos.y >= -0.5f && card.end().y <= 1280.5f)
      << "the card runs past the screen";
  EXPECT_NE(h.screenshot(std::string("farm_narrow_look_") + GetParam().name), "");
  EXPECT_TRUE(phone.cut_faults().empty()) << testing::PrintToString(phone.cut_faults());
}

INSTANTIATE_TEST_SUITE_P(Played, FarmNarrowTest,
                         ::testing::Values(Played{"new_game", 1}, Played{"day10", 10}, Played{"day31", 31}),
                         [](const ::testing::TestParamInfo<Played>& info) { return info.param.name; });

}  // namespace
}  // namespace tv::ui::test
