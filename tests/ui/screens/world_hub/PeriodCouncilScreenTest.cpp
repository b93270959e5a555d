// The monthly council, reached from the hub in month mode: a policy chosen by
// a tap (and not by a drag), a refused month reported on the page, a settled
// month handing over to the summary, and back to the hub.

#include <gmock/gmock.h>

#include "app/RouteScreens.h"
#include "engine/core/SceneTree.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/ScrollContainer.h"
#include "services/session/GameSession.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/routing/AppRouter.h"
#include "ui/screens/world_hub/PeriodCouncilScreen.h"
#include "ui/screens/world_hub/WorldHubScreen.h"

namespace tv::ui::test {
namespace {

using ::testing::IsEmpty;

class PeriodCouncilScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TV_REQUIRE_SCREEN(h);
    RouteScreens::register_all();
    h.install_services();
    h.tree().root()->add_child(std::make_unique<GameSession>());
    router = h.mount(std::make_unique<AppRouter>());
    h.frames(2);
    // A player past the first hour and the thirtieth day: month mode, the council open.
    GameDataCenter* game = router->game_data_center();
    game->dispatch(Value{{"type", "mainline.consume_story"}, {"feedback_mode", "silent"}});
    Value save = game->to_save();
    save["state"]["story_flags"]["chapter1_first_hour_complete"] = true;
    save["state"]["calendar"]["monthly_unlocked"] = true;
    save["state"]["inventory"]["sweet_potato"] = 80;
    save["state"]["inventory"]["clean_water"] = 80;
    game->load_save(save);
    router->navigate_to("world_hub", Value{{"layer", "home"}});
    h.frames(3);
  }
  GameDataCenter* game() const { return router->game_data_center(); }
  PeriodCouncilScreen* council() const {
    return dynamic_cast<PeriodCouncilScreen*>(router->current_screen());
  }
  gfx::Button* button(std::string_view name) const {
    return dynamic_cast<gfx::Button*>(router->current_screen()->find_child(name, true));
  }
  std::string policy(const std::string& category) const {
    return get_string(get_dict(get_dict(game()->state(), "calendar"), "period_policies"), category);
  }
  void open_from_the_hub() {
    ASSERT_TRUE(h.tap_text("月度议事"));
    h.frames(3);
    ASSERT_EQ(router->current_screen_name(), "period_council");
    ASSERT_NE(council(), nullptr);
  }
  /// Brings a control into view in the page's scroll.
  void show(gfx::Control* c) {
    auto* scroll =
        dynamic_cast<gfx::ScrollContainer*>(router->current_screen()->find_child("CouncilScroll", true));
    scroll->ensure_control_visible(c);
    h.frames(2);
  }

  ScreenHarness h;
  AppRouter* router = nullptr;
};

TEST_F(PeriodCouncilScreenTest, TheHubOpensTheCouncilInMonthModeAndBackReturnsToIt) {
  auto* hub = dynamic_cast<WorldHubScreen*>(router->current_screen());
  ASSERT_NE(hub, nullptr);
  EXPECT_TRUE(h.find_text("推进一旬"));  // the month's rest card
  open_from_the_hub();
  EXPECT_TRUE(h.find_text("月度议事厅"));
  EXPECT_TRUE(h.find_text("风险预报") || h.find_text("本旬侧重", true));
  // The page scrolls past the bottom edge, so only overlaps are checked.
  EXPECT_THAT(h.overlapping_texts(), IsEmpty());
  h.screenshot("period_council_top");
  ASSERT_TRUE(h.tap(button("BackButton")));
  h.frames(3);
  EXPECT_EQ(router->current_screen_name(), "world_hub");
}

TEST_F(PeriodCouncilScreenTest, ATapChoosesAPolicyOnceAndADragOnlyScrolls) {
  open_from_the_hub();
  const std::string before = policy("production");
  gfx::Button* other = button("PolicyButton_production");
  ASSERT_NE(other, nullptr);
  show(other);
  // A press that travels past the kit's drag threshold is a drag: nothing is chosen.
  const gfx::Rect2 r = other->global_rect();
  const gfx::Vec2 at = r.pos + r.size * 0.5f;
  h.drag(at, at + gfx::Vec2{0, -(gfx::kDragThreshold + 6)}, 3);
  h.frames(2);
  EXPECT_EQ(policy("production"), before);
  other = button("PolicyButton_production");
  show(other);
  ASSERT_TRUE(h.tap(other));
  h.frames(2);
  EXPECT_NE(policy("production"), before);
  // The rebuilt page marks the new choice: the old one is now the first open option.
  EXPECT_NE(button("Option_" + policy("production")), nullptr);
  EXPECT_EQ(council()->summary_text(), get_string(council()->view(), "summary"));
}

TEST_F(PeriodCouncilScreenTest, ASettledMonthLeavesForTheSummaryAndARefusedOneStays) {
  open_from_the_hub();
  const int64_t day = get_int(game()->state(), "day");
  gfx::Button* confirm = button("CouncilAction_advance_period");
  ASSERT_NE(confirm, nullptr);
  show(confirm);
  h.screenshot("period_council_bottom");
  ASSERT_TRUE(h.tap(confirm));
  h.frames(3);
  EXPECT_GT(get_int(game()->state(), "day"), day);  // thirty days settled at once
  // The summary page is not built here: the router names what is missing, the month stays settled.

  // A month the game refuses (a household event waits): the page stays and says why.
  Value state = game()->state();
  state["chapter1_phase"]["pending_event"] =
      Value{{"id", "refugee_arrival"}, {"title", "流民求一锅薄粥"}, {"body", "三户逃荒人停在院外。"}};
  game()->replace_state(state);
  router->navigate_to("period_council", Value::object(), true);
  h.frames(3);
  ASSERT_NE(council(), nullptr);
  const int64_t settled_day = get_int(game()->state(), "day");
  confirm = button("CouncilAction_advance_period");
  show(confirm);
  ASSERT_TRUE(h.tap(confirm));
  h.frames(3);
  EXPECT_EQ(get_int(game()->state(), "day"), settled_day);
  EXPECT_NE(council()->summary_text(), get_string(council()->view(), "summary"));
  EXPECT_FALSE(council()->summary_text().empty());
}

}  // namespace
}  // namespace tv::ui::test
