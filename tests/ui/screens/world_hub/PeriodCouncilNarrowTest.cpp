// The monthly council on a 720 phone, as a player meets it in the whole app in
// each played game: the hero's caption wraps to two lines at that width, and
// both stand whole on the picture, none cut by the card's foot.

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

class PeriodCouncilNarrowTest : public ::testing::TestWithParam<Played> {};

TEST_P(PeriodCouncilNarrowTest, TheHerosCaptionReadsWholeOnThePicture) {
  NarrowPhoneApp phone(GetParam().name, GetParam().day);
  ScreenHarness& h = phone.h;
  TV_REQUIRE_SCREEN(h);
  gfx::Control* page = phone.open("period_council");
  ASSERT_NE(page, nullptr);
  const auto* caption = dynamic_cast<const gfx::Label*>(page->find_child("HeroCaption", true));
  const auto* hero = dynamic_cast<const gfx::Control*>(page->find_child("CouncilHeroCard", true));
  ASSERT_NE(caption, nullptr);
  ASSERT_NE(hero, nullptr);
  ASSERT_FALSE(caption->text().empty());
  EXPECT_GE(caption->text_layout().lines().size(), 2u) << "the caption wraps at 720";
  std::vector<std::string> cut;
  for (const std::string& f : phone.cut_faults())
    if (f.find(caption->text()) != std::string::npos) cut.push_back(f);
  EXPECT_TRUE(cut.empty()) << testing::PrintToString(cut);
  EXPECT_LE(caption->text_layout().size().y, caption->size().y);
  EXPECT_LE(caption->global_rect().end().y, hero->global_rect().end().y)
      << "the last line runs off the picture";
}

INSTANTIATE_TEST_SUITE_P(Played, PeriodCouncilNarrowTest,
                         ::testing::Values(Played{"new_game", 1}, Played{"day10", 10}, Played{"day31", 31}),
                         [](const ::testing::TestParamInfo<Played>& info) { return info.param.name; });

}  // namespace
}  // namespace tv::ui::test
