/*
 * Checks the ledger page and the bad-ending film page against a real game hub: what is drawn,
 * where taps lead and what the screens emit. A fake router is mounted before the ledger opens, so
 * navigation can be read back as a list of route names. Cases about a bad ending first drive the
 * hub there with dispatched actions and assert the run's status before opening a page. The others
 * measure text rectangles or screenshot pixels, and the last one queries the film lookup with no
 * screen at all.
 */
#include "ui/screens/ending/EndingScreen.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/gfx/Image.h"
#include "ui/components/FakeRouter.h"
#include "ui/components/kit/IconProbe.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/components/kit/StandInPicture.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/harness/GameScreenFixture.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/screens/ending/BadEndingVideoScreen.h"
#include "ui/sweep/SweepChecks.h"

namespace tv::ui::test {
namespace {

using ::testing::Contains;

// Holds raw pointers to the router and the screen. Both stay null until they are mounted, which is
// why TearDown tests each one before releasing it.
class EndingScreenTest : public test::GameScreenFixture {
 protected:
  EndingScreenTest() { mount_services = false; }
  void SetUp() override {
    GameScreenFixture::SetUp();
    // A skip in the base SetUp only returns from that function, so it has to be tested again here
    // before anything is mounted.
    if (IsSkipped()) return;
    router = h.mount(std::make_unique<FakeRouter>());
  }
  void TearDown() override {
    if (screen != nullptr) screen->queue_free();
    if (router != nullptr) router->queue_free();
    // queue_free only queues the removal; this frame gives the queue its turn while the harness is
    // still alive.
    if (h.ok()) h.frame();
  }
  void open() {
    screen = GameScreenFixture::open<EndingScreen>();
    h.frames(3);
  }
  FakeRouter* router = nullptr;
  EndingScreen* screen = nullptr;
};

TEST_F(EndingScreenTest, APhaseSummaryLeadsHomeOrToTheVillage) {
  open();
  EXPECT_THAT(h.visible_texts(), Contains("这一局的活法"));
  EXPECT_TRUE(h.texts_outside_screen().empty()) << ::testing::PrintToString(h.texts_outside_screen());
  h.screenshot("ending_phase_summary");
  // All three taps land on the same open page, because the fake router records a route without
  // replacing the screen.
  ASSERT_TRUE(h.tap_text("收起账页继续经营"));
  ASSERT_TRUE(h.tap_text("回到村庄"));
  ASSERT_TRUE(h.tap_text("← 返回村庄"));
  EXPECT_EQ(router->routes,
            (std::vector<std::string>{"village_home", "village_overview", "village_overview"}));
}

// The lead action's words and its arrow read on its red: light ink at a body text's contrast, not pink,
// and an arrow that is not red on red.
TEST_F(EndingScreenTest, TheLeadActionReadsOnItsRed) {
  open();
  const std::optional<gfx::Image> picture = gfx::Image::load(h.screenshot("ending_lead_action"));
  ASSERT_TRUE(picture.has_value());
  // Relative luminance as WCAG defines it, from 0 for black to 1 for white. Each channel is made
  // linear first: 10 of 255 is about 0.0392 and takes the straight branch, 11 already takes the
  // power curve.
  auto luminance = [](gfx::Pixel p) {
    auto lin = [](int c) {
      const double v = c / 255.0;
      return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(p.r) + 0.7152 * lin(p.g) + 0.0722 * lin(p.b);
  };
  // The brightest pixel stands for the ink, since glyph edges are blended with the fill and would
  // read darker. An empty rectangle gives 0, which then fails the contrast checks.
  auto lightest = [&](const gfx::Rect2& r) {
    double best = 0;
    for (int y = int(r.pos.y); y < int(r.end().y); ++y)
      for (int x = int(r.pos.x); x < int(r.end().x); ++x)
        best = std::max(best, luminance(picture->pixel(x, y)));
    return best;
  };
  const gfx::Control* title = h.find_text("收起账页继续经营");
  const gfx::Control* line = h.find_text("这一程看清了", true);
  const gfx::Control* arrow = h.find_text("▶");
  ASSERT_NE(title, nullptr);
  ASSERT_NE(line, nullptr);
  ASSERT_NE(arrow, nullptr);
  // The button's red, just inside its top edge above the title.
  const double red =
      luminance(picture->pixel(int(title->global_rect().pos.x), int(title->global_rect().pos.y) - 6));
  // The ratio below puts the ink on top and the fill underneath, so it only means something for
  // light ink on a dark fill.
  ASSERT_LT(red, 0.25) << "the lead action is a dark fill";
  // With a fill of 0.10, the titles need ink of at least 4.5 * 0.15 - 0.05 = 0.625, and the arrow
  // 3 * 0.15 - 0.05 = 0.40.
  auto contrast = [&](double light) { return (light + 0.05) / (red + 0.05); };
  EXPECT_GE(contrast(lightest(title->global_rect())), 4.5) << "the title";
  EXPECT_GE(contrast(lightest(line->global_rect())), 4.5) << "the line under it";
  EXPECT_GE(contrast(lightest(arrow->global_rect())), 3.0) << "the arrow";
}

class EndingScreenLayoutTest : public test::GameScreenFixture,
                               public ::testing::WithParamInterface<gfx::Size2i> {
 protected:
  // GetParam is static, so the size can be read while the first base is still being built.
  EndingScreenLayoutTest() : GameScreenFixture(Value::object(), GetParam()) { mount_services = false; }
};

TEST_P(EndingScreenLayoutTest, AShortLedgerReadsAsOnePageAtEitherWidth) {
  // A phase summary with one card: the picture takes the room, no blank between the card and the actions.
  const gfx::Size2i size = GetParam();
  {
    h.mount(std::make_unique<FakeRouter>());
    open<EndingScreen>();
    h.frames(3);
    const gfx::Control* title = h.find_text("第1日 · 账页合上", true);
    const gfx::Control* card = h.find_text("这一轮账页已经合上", true);
    const gfx::Control* action = h.find_text("收起账页继续经营");
    ASSERT_NE(title, nullptr);
    ASSERT_NE(card, nullptr);
    ASSERT_NE(action, nullptr);
    // The limits scale with the screen: at a height of 1000 the gap above the action must stay
    // under 100 and the one above the card must pass 300. An overlap would give a negative gap and
    // pass here, so the next check also fixes the order.
    EXPECT_LT(action->global_rect().pos.y - card->global_rect().end().y, 0.1f * float(size.h));
    EXPECT_LT(card->global_rect().pos.y, action->global_rect().pos.y);
    EXPECT_GT(card->global_rect().pos.y - title->global_rect().end().y, 0.3f * float(size.h))
        << "the picture between the scene's title and the card fills the middle";
    EXPECT_TRUE(h.texts_outside_screen().empty()) << ::testing::PrintToString(h.texts_outside_screen());
  }
}

INSTANTIATE_TEST_SUITE_P(Widths, EndingScreenLayoutTest,
                         ::testing::Values(ScreenHarness::PORTRAIT, ScreenHarness::PHONE_SMALL),
                         [](const ::testing::TestParamInfo<gfx::Size2i>& info) {
                           // Cases are named by width alone, so a size added with a width already
                           // listed would clash, and gtest refuses duplicate names.
                           return std::to_string(info.param.w);
                         });

TEST_F(EndingScreenTest, OnABadEndingTheRewardedRowOnlyAsksAndTheBackStays) {
  hub->dispatch(Value{{"type", "mainline.consume_story"}});
  for (int i = 0; i < 2; ++i)
    hub->dispatch(Value{{"type", "survival.execute_action"}, {"action_id", "rest_conserve"}});
  ASSERT_EQ(hub->run_status(), "ending");
  open();
  std::vector<std::string> asked;
  // The lambda holds a local by reference, so the signal must not fire after the test body ends.
  screen->rewarded_rewind_requested.connect([&](const std::string& id) { asked.push_back(id); });
  // Calls the handler directly with a made-up row; the signal is expected to carry the row's
  // checkpoint_id, not its id.
  screen->on_action_selected(Value{{"id", "rewarded_rewind"}, {"checkpoint_id", "cp_1"}});
  EXPECT_EQ(asked, (std::vector<std::string>{"cp_1"}));
  ASSERT_TRUE(h.tap_text("‹"));
  h.frame();
  EXPECT_TRUE(router->routes.empty()) << "the bad-ending page's back does nothing";
  EXPECT_EQ(hub->run_status(), "ending");
}

// The collection shows the ending met as its own scene in small and the four not met under a lock.
TEST_F(EndingScreenTest, TheCollectionShowsTheEndingMetAsItsSceneAndTheOthersLocked) {
  hub->dispatch(Value{{"type", "mainline.consume_story"}});
  for (int i = 0; i < 2; ++i)
    hub->dispatch(Value{{"type", "survival.execute_action"}, {"action_id", "rest_conserve"}});
  ASSERT_EQ(hub->run_status(), "ending");
  open();
  std::vector<std::string> scenes, locks;
  const std::vector<gfx::Control*> cards = controls_named(screen, "CollectionCard");
  ASSERT_EQ(cards.size(), 1u);
  const std::vector<gfx::Control*> grids = controls_named(cards[0], "Grid");
  ASSERT_EQ(grids.size(), 1u);
  for (tv::Node* cell : grids[0]->get_children()) {
    std::vector<gfx::Control*> icons = controls_named(cell, "Icon");
    ASSERT_EQ(icons.size(), 1u);
    if (const auto* still = dynamic_cast<const StandInPicture*>(icons[0])) {
      EXPECT_EQ(still->scene(), "bad_ending");
      scenes.push_back(get_string(still->params(), "ending"));
    } else if (const auto* icon = dynamic_cast<const StandInIcon*>(icons[0])) {
      locks.push_back(icon->key());
    }
  }
  const std::string met = get_string((*hub->snapshot())["run_overview"]["current_ending"], "id");
  ASSERT_FALSE(met.empty());
  EXPECT_EQ(scenes, std::vector<std::string>{met});
  EXPECT_EQ(locks, std::vector<std::string>(4, "thing/lock"));
}

TEST_F(EndingScreenTest, ABadEndingWithoutItsFilmShowsADrawnStillAndThenTheEndingPage) {
  hub->dispatch(Value{{"type", "mainline.consume_story"}});
  for (int i = 0; i < 2; ++i)
    hub->dispatch(Value{{"type", "survival.execute_action"}, {"action_id", "rest_conserve"}});
  ASSERT_EQ(hub->run_status(), "ending");
  int completed = 0;
  auto* video = GameScreenFixture::open<BadEndingVideoScreen>(
      Value::object(), [&](BadEndingVideoScreen& v) { v.playback_completed.connect([&] { ++completed; }); });
  h.frames(30);
  const std::string shot = h.screenshot("bad_ending_still");
  auto picture = gfx::Image::load(shot);
  ASSERT_TRUE(picture.has_value());
  EXPECT_TRUE(sweep::picture_faults(*picture, true).empty()) << "never a black page";
  EXPECT_EQ(completed, 0) << "the still stands a moment";
  // The extra 0.2 seconds carries the clock clearly past the still's end; the further second below
  // would expose a repeated signal.
  h.advance(BadEndingVideoScreen::STILL_SECONDS + 0.2);
  EXPECT_EQ(completed, 1) << "then the ending page follows, once";
  h.advance(1.0);
  EXPECT_EQ(completed, 1);
  // This page is kept in a local, not in the fixture's screen member, so TearDown would not
  // release it.
  video->queue_free();
}

// The lookup is a static function of the ending's id, so it needs neither fixture nor hub.
TEST(BadEndingVideoTest, ThreeEndingsShareOneFilmAndOthersHaveNone) {
  EXPECT_EQ(BadEndingVideoScreen::video_path_for_ending("debt_sold_manor"),
            BadEndingVideoScreen::video_path_for_ending("grain_market_case"));
  EXPECT_EQ(BadEndingVideoScreen::video_path_for_ending("black_wind_burned_manor"),
            "assets/videos/002_endings/bad_ending_manor_ruin.ogv");
  EXPECT_EQ(BadEndingVideoScreen::video_path_for_ending("starved_house"),
            "assets/videos/002_endings/bad_ending_starved_house.ogv");
  EXPECT_EQ(BadEndingVideoScreen::video_path_for_ending("unknown"), "");
}

}  // namespace
}  // namespace tv::ui::test
