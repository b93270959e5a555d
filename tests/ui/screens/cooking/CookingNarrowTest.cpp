// The stove on a 720 phone, met as a player meets it in the whole app on day
// 10 and past the month, when the recipe paper names its ingredients with
// their stocks: every line of the paper (the ingredients and the effect, each
// wrapping at that width) stands whole inside the paper, none shortened.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gfx/Label.h"
#include "ui/harness/NarrowPhoneApp.h"

namespace tv::ui::test {
namespace {

struct Played {
  const char* name;
  int64_t day;
};

class CookingNarrowTest : public ::testing::TestWithParam<Played> {};

TEST_P(CookingNarrowTest, TheRecipePaperHoldsItsWholeDescription) {
  NarrowPhoneApp phone(GetParam().name, GetParam().day);
  ScreenHarness& h = phone.h;
  TV_REQUIRE_SCREEN(h);
  gfx::Control* page = phone.open("cooking");
  ASSERT_NE(page, nullptr);
  const auto* description = dynamic_cast<const gfx::Label*>(page->find_child("RecipeDescription", true));
  const auto* paper = dynamic_cast<const gfx::Control*>(page->find_child("RecipePaper", true));
  ASSERT_NE(description, nullptr);
  ASSERT_NE(paper, nullptr);
  ASSERT_FALSE(description->text().empty());
  std::vector<std::string> faults = phone.cut_faults();
  for (const std::string& f : sweep::screen_faults(h.viewport()))
    if (f.rfind("outside\t", 0) == 0) faults.push_back(f);
  EXPECT_TRUE(faults.empty()) << testing::PrintToString(faults);
  EXPECT_FALSE(description->text_layout().truncated());
  const gfx::Rect2 words = description->global_rect(), board = paper->global_rect();
  EXPECT_GE(words.pos.y, board.pos.y);
  EXPECT_LE(words.pos.y + description->text_layout().size().y, board.end().y)
      << "the last line runs off the paper";
}

INSTANTIATE_TEST_SUITE_P(Played, CookingNarrowTest,
                         ::testing::Values(Played{"day10", 10}, Played{"day31", 31}),
                         [](const ::testing::TestParamInfo<Played>& info) { return info.param.name; });

}  // namespace
}  // namespace tv::ui::test
