// The guide's card and the intro's coach as a player meets them on each phone,
// in the played games: the card stands beside what its frame points at, over
// none of it, and over none of the page's date band; a step about the people
// frames one person's row, which leaves a narrow phone room for the card.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/RouteScreens.h"
#include "engine/core/Files.h"
#include "engine/gfx/Control.h"
#include "engine/gfx/Viewport.h"
#include "ui/guide/GuideOverlay.h"
#include "ui/guide/SystemGuideCoach.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/sweep/SweepChecks.h"
#include "ui/sweep/SweptApp.h"

namespace tv::ui::test {
namespace {

struct Case {
  const char* route;
  const char* card;  // "guide" or "coach"
  const char* state;
  int64_t day;
  gfx::Size2i phone;
  const char* framed;  // a text the frame holds
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.route << "@" << c.card << " " << c.state << " " << c.phone.w << "x" << c.phone.h;
}

// The first control named `name` under `root` that is on screen.
const gfx::Control* shown(const Node* root, const std::string& name) {
  for (const Node* n : root->get_children()) {
    if (auto* c = dynamic_cast<const gfx::Control*>(n);
        c != nullptr && n->name() == name && c->is_visible_in_tree())
      return c;
    if (const gfx::Control* found = shown(n, name)) return found;
  }
  return nullptr;
}

class GuideCardsBesideTheirTargetTest : public ::testing::TestWithParam<Case> {};

TEST_P(GuideCardsBesideTheirTargetTest, TheCardCoversNeitherItsTargetNorTheDateBand) {
  const Case c = GetParam();
  ScreenHarness h(c.phone);
  TV_REQUIRE_SCREEN(h);
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  RouteScreens::register_all();
  SweptApp app(h, played_moment(c.state, c.day));
  ASSERT_TRUE(app.arrive(c.route));
  bool met = false;
  for (int i = 0; i < 8; ++i) {
    const std::string card = app.card_up();
    if (card.empty()) break;
    if (card == c.card) {
      met = true;
      break;
    }
    if (card == "intro") h.frames(30, 0.1);
    ASSERT_TRUE(app.put_away()) << card;
  }
  ASSERT_TRUE(met) << "the page opens with its " << c.card << " card";

  const gfx::Control* root = &h.viewport();
  const gfx::Control* card = shown(root, std::string(c.card) == "guide" ? "GuideCard" : "CoachCard");
  ASSERT_NE(card, nullptr);
  const gfx::Control* frame = shown(card->parent_control(), "TargetHighlight");
  ASSERT_NE(frame, nullptr) << "the step frames its target";
  const gfx::Rect2 card_box = card->global_rect();
  EXPECT_TRUE(card_box.intersection(frame->global_rect()).empty()) << "the card lies over its target";

  const gfx::Control* framed = h.find_text(c.framed);
  ASSERT_NE(framed, nullptr) << c.framed;
  const gfx::Rect2 text = framed->global_rect();
  EXPECT_EQ(frame->global_rect().intersection(text), text) << "the frame holds " << c.framed;

  // Nothing the page shows reads half under the card; the date band stays clear.
  std::vector<std::string> faults;
  for (const std::string& f : sweep::screen_faults(h.viewport()))
    if (f.rfind("covered\t", 0) == 0 || f.rfind("hides\t", 0) == 0) faults.push_back(f);
  EXPECT_THAT(faults, ::testing::IsEmpty());
  if (const gfx::Control* band = shown(root, "HeaderPanel")) {
    EXPECT_TRUE(card_box.intersection(band->global_rect()).empty()) << "the card lies over the date band";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Played, GuideCardsBesideTheirTargetTest,
    ::testing::Values(Case{"role_book", "coach", "new_game", 1, ScreenHarness::PHONE_SMALL, "丫丫"},
                      Case{"role_book", "coach", "day10", 10, ScreenHarness::PHONE_SMALL, "丫丫"},
                      Case{"role_book", "coach", "day31", 31, ScreenHarness::PORTRAIT, "丫丫"},
                      Case{"village_overview", "guide", "day10", 10, ScreenHarness::PHONE_SMALL, "‹ 返回"},
                      Case{"village_overview", "guide", "day10", 10, ScreenHarness::PORTRAIT, "‹ 返回"}),
    [](const ::testing::TestParamInfo<Case>& info) {
      return std::string(info.param.route) + "_" + info.param.state + "_" +
             std::to_string(info.param.phone.w) + "x" + std::to_string(info.param.phone.h);
    });

}  // namespace
}  // namespace tv::ui::test
