// The per-screen intros on the real farm field: held back while the
// first-session guide runs, then the scan popup, the coach's steps, and seen
// once per save.

#include "ui/guide/SystemGuideManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/RouteScreens.h"
#include "engine/core/Files.h"
#include "engine/core/ProjectSettings.h"
#include "services/session/GameSession.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/guide/GuideDirector.h"
#include "ui/guide/GuideOverlay.h"
#include "ui/guide/SystemGuideCoach.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/routing/AppRouter.h"

namespace tv::ui::test {
namespace {

using ::testing::Contains;
using ::testing::Not;

// Runs the app's router over a game session and checks when a screen's intro opens, what holds it
// back and when it counts as seen. SetUp turns on both the guide and the intros, so a test that
// wants no wait for the guide ends it first with skip_guide. Tests then move with navigate_to, let
// frames or seconds pass, and ask the manager for its popup, coach or routes. The seen flags come
// from the session's state, not from the manager.
class SystemGuideManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TV_REQUIRE_SCREEN(h);
    files::set_res_root(TOLVASH_TEST_RES_DIR);
    project_settings::set(ScreenHarness::GUIDE_SETTING, true);
    project_settings::set(ScreenHarness::INTROS_SETTING, true);
    RouteScreens::register_all();
    h.install_services();
    session = h.tree().root()->add_child(std::make_unique<GameSession>());
    router = h.mount(std::make_unique<AppRouter>());
    h.frames(5);
  }
  // GoogleTest runs this even when SetUp skipped, so it touches neither router nor session, which
  // would still be null. The settings outlast the fixture; left on, they would carry into later
  // tests in the process.
  void TearDown() override {
    project_settings::set(ScreenHarness::GUIDE_SETTING, false);
    project_settings::set(ScreenHarness::INTROS_SETTING, false);
  }
  SystemGuideManager* intros() const { return router->system_guide_manager(); }
  bool seen(const char* route) const {
    return get_bool(dict_ref(session->system_guide_state(), "seen"), route);
  }

  ScreenHarness h;
  GameSession* session = nullptr;
  AppRouter* router = nullptr;
};

TEST_F(SystemGuideManagerTest, AnIntroWaitsForTheGuideThenWalksItsStepsAndIsSeenOnce) {
  router->navigate_to("world_hub", Value{{"layer", "home"}});
  h.frames(3);
  ASSERT_TRUE(GuideDirector::find(router)->running());
  router->navigate_to("farm_field", Value::object(), true);
  h.advance(1.0);
  EXPECT_EQ(intros()->popup(), nullptr) << "held back while the first-session guide runs";
  EXPECT_EQ(intros()->pending_route(), "farm_field");
  EXPECT_FALSE(seen("farm_field"));

  GuideDirector::find(router)->skip_guide();
  h.frames(2);
  ASSERT_NE(intros()->popup(), nullptr) << "taken up at once when the guide ends";
  EXPECT_TRUE(seen("farm_field")) << "seen before it shows";
  h.advance(3.5);
  ASSERT_TRUE(h.tap_text(SystemGuideManager::CONFIRM_TEXT));
  h.advance(1.0);
  SystemGuideCoach* coach = intros()->coach();
  ASSERT_NE(coach, nullptr);
  EXPECT_THAT(h.visible_texts(), Contains("薪火引导 1/2"));
  ASSERT_TRUE(coach->has_target()) << "the first plot is framed";
  // Each step frames the part it speaks of: a plot, then the tool bar.
  const auto framed = [&](const char* name) {
    auto* part = dynamic_cast<gfx::Control*>(h.tree().root()->find_child(name));
    if (part == nullptr || !coach->has_target()) return false;
    // target_rect is relative to the coach, so the coach's global position is added first. With
    // the coach at (0, 100) and a target at (20, 30) sized 40 by 40, the tested point is (40,
    // 150). Testing only the centre lets the frame differ in size from the part.
    const gfx::Rect2 r = coach->target_rect();
    return part->global_rect().has_point(coach->global_position() + r.pos + r.size * 0.5f);
  };
  EXPECT_TRUE(framed("FarmPlot1"));
  EXPECT_FALSE(h.find_text(SystemGuideCoach::NEXT_TEXT)) << "a framed step is completed on its target";
  EXPECT_NE(h.screenshot("system_intro_coach_farm"), "");
  // A press on the frame completes the step without operating the plot.
  const std::string route_before = router->current_screen_name();
  h.tap_at(coach->target_rect().pos + coach->target_rect().size * 0.5f);
  h.frames(2);
  EXPECT_THAT(h.visible_texts(), Contains("薪火引导 2/2"));
  EXPECT_TRUE(framed("FarmToolBar"));
  EXPECT_EQ(router->current_screen_name(), route_before);
  ASSERT_TRUE(h.tap_text(SystemGuideCoach::SKIP_TEXT));
  h.frames(2);
  // Asked of the manager again, since the `coach` pointer taken earlier may no longer point at a
  // live node.
  EXPECT_EQ(intros()->coach(), nullptr);

  // Leaving and coming back does not show it again.
  router->navigate_to("world_hub", Value{{"layer", "home"}});
  h.frames(2);
  router->navigate_to("farm_field", Value::object(), true);
  // A shorter wait could pass merely because the opening delay had not run out; elsewhere in these
  // tests an unseen intro has begun after the same 1.0 s.
  h.advance(1.0);
  EXPECT_EQ(intros()->popup(), nullptr);
}

TEST_F(SystemGuideManagerTest, PastItsWaitAnIntroOpensAndTheGuidesCardStepsAsideUntilItEnds) {
  router->navigate_to("world_hub", Value{{"layer", "home"}});
  h.frames(3);
  GuideDirector* guide = GuideDirector::find(router);
  ASSERT_TRUE(guide->running());
  ASSERT_NE(guide->overlay(), nullptr);
  EXPECT_EQ(intros()->pending_route(), "world_hub");
  // Reads the overlay afresh on each call, so a missing one counts as not shown, just like a
  // hidden one. That is why running() is checked separately at the end.
  const auto card_up = [&] { return guide->overlay() != nullptr && guide->overlay()->is_visible_in_tree(); };
  h.advance(SystemGuideManager::PENDING_TIMEOUT_MS / 1000.0 - 5.0);
  EXPECT_EQ(intros()->popup(), nullptr) << "still waiting for the guide";
  EXPECT_TRUE(card_up());

  // The advance before stopped 5 s short of the limit, so this one ends about 5 s past it, which
  // leaves the popup time to reach its confirm button.
  h.advance(10.0);
  ASSERT_NE(intros()->popup(), nullptr) << "its wait ran out";
  EXPECT_TRUE(seen("world_hub"));
  EXPECT_FALSE(card_up()) << "two cards, one on the other";
  ASSERT_TRUE(h.tap_text(SystemGuideManager::CONFIRM_TEXT));
  h.advance(1.0);
  ASSERT_NE(intros()->coach(), nullptr);
  EXPECT_FALSE(card_up()) << "the coach's card over the guide's";

  // The intro put away, the guide's card is back where it was.
  ASSERT_TRUE(h.tap_text(SystemGuideCoach::SKIP_TEXT));
  h.frames(3);
  EXPECT_EQ(intros()->coach(), nullptr);
  EXPECT_TRUE(guide->running());
  EXPECT_TRUE(card_up());
}

TEST_F(SystemGuideManagerTest, LeavingWithinTheDelayLeavesTheIntroUnseenForTheNextVisit) {
  GuideDirector::find(router)->skip_guide();
  router->navigate_to("inventory", Value::object(), true);
  // Falls within the opening delay. The flag is written only once the intro opens, so a visit cut
  // short here leaves none.
  h.advance(0.3);
  router->navigate_to("world_hub", Value{{"layer", "home"}});
  h.advance(1.0);
  EXPECT_FALSE(seen("inventory"));
  // The hub's own intro began meanwhile; the store's waits for its next visit.
  EXPECT_EQ(intros()->active_route(), "world_hub");
  EXPECT_THAT(h.visible_texts(), Not(Contains("薪火系统 · 仓房")));
}

TEST_F(SystemGuideManagerTest, TheStoresIntroWaitsForItsFirstUnlockCinematicAndTheLibrary) {
  GuideDirector::find(router)->skip_guide();
  GameDataCenter* hub = session->ensure_started();
  ASSERT_NE(hub, nullptr);
  Value state = hub->state();
  state["xinhuo"]["first_unlock_pending"] = true;
  // Put back before navigate_to, so the store finds the flag already set when it is entered.
  hub->replace_state(std::move(state));
  router->navigate_to("inventory", Value::object(), true);
  h.advance(1.0);
  EXPECT_EQ(intros()->popup(), nullptr) << "the cinematic plays first";
  EXPECT_THAT(h.visible_texts(), Not(Contains("薪火系统 · 仓房")));
  h.advance(6.0);
  ASSERT_TRUE(h.tap_text("我知道了"));
  // Longer than the opening delay, so a null popup here means the library holds the intro back,
  // not that too little time passed.
  h.advance(1.5);
  EXPECT_EQ(intros()->popup(), nullptr) << "then the fireseed library it opens";
  ASSERT_TRUE(h.tap_text("×"));
  h.advance(1.5);
  ASSERT_NE(intros()->popup(), nullptr) << "and only then the store's own intro";
  EXPECT_THAT(h.visible_texts(), Contains("薪火系统 · 仓房"));
}

}  // namespace
}  // namespace tv::ui::test
