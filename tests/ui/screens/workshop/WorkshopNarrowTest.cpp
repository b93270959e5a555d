// The workshop on a 720 phone, met as a player meets it in the whole app, in
// a new game, on day 10 and past the month: every recipe card of the strip
// stands whole in view above the bottom buttons, and no text or box of the
// page is cut or shortened ("先营建土法工坊" on the craft button among them).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gfx/Button.h"
#include "ui/harness/NarrowPhoneApp.h"

namespace tv::ui::test {
namespace {

struct Played {
  const char* name;
  int64_t day;
};

class WorkshopNarrowTest : public ::testing::TestWithParam<Played> {};

TEST_P(WorkshopNarrowTest, TheRecipeCardsStandWholeAboveTheButtons) {
  NarrowPhoneApp phone(GetParam().name, GetParam().day);
  ScreenHarness& h = phone.h;
  TV_REQUIRE_SCREEN(h);
  gfx::Control* page = phone.open("workshop");
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(phone.cut_faults().empty()) << testing::PrintToString(phone.cut_faults());
  const auto* bottom = dynamic_cast<const gfx::Control*>(page->find_child("SwapRecipeButton", true));
  ASSERT_NE(bottom, nullptr);
  int cards = 0;
  const Node* strip = page->find_child("RecipeStrip", true);
  ASSERT_NE(strip, nullptr);
  for (const Node* n : strip->get_children()) {
    const auto* card = dynamic_cast<const gfx::Control*>(n);
    if (card == nullptr || !card->is_visible_in_tree()) continue;
    const gfx::Rect2 r = card->global_rect();
    if (r.pos.x >= 720) continue;  // past the strip's end: a drag brings it in
    ++cards;
    EXPECT_TRUE(h.is_seen(card)) << n->name();
    EXPECT_LE(r.end().y, bottom->global_rect().pos.y) << n->name() << " runs under the bottom buttons";
  }
  EXPECT_GT(cards, 0);
  EXPECT_NE(h.screenshot(std::string("workshop_narrow_") + GetParam().name), "");
}

INSTANTIATE_TEST_SUITE_P(Played, WorkshopNarrowTest,
                         ::testing::Values(Played{"new_game", 1}, Played{"day10", 10}, Played{"day31", 31}),
                         [](const ::testing::TestParamInfo<Played>& info) { return info.param.name; });

}  // namespace
}  // namespace tv::ui::test
