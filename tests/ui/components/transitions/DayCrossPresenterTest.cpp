/*
 * Checks how a dispatched command and its result become a day-crossing animation. The table test
 * calls the static rule directly, without a scene. The fixture tests emit the hub's command
 * signal, step the scene tree by hand and watch the presenter start, finish or drop a transition.
 */
#include <gtest/gtest.h>

#include "engine/core/SceneTree.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/Viewport.h"
#include "ui/components/transitions/DayCrossPresenter.h"
#include "ui/components/transitions/RestDayTransition.h"
#include "ui/gameplay/core/GameDataCenter.h"

namespace tv::ui {
namespace {

using Crossing = DayCrossPresenter::Crossing;

// A crossing needs a successful result and a day above zero, and must not come from a story
// command or one that suppresses the transition. A bare number such as 7 takes the phase 拂晓. The
// 上午 row is the one proving that a given phase is carried through, since 拂晓 is also the default.
TEST(DayCrossRuleTest, OnlySuccessfulDayCrossingsOfGameplayCommandsPlay) {
  const Value crossed = {{"day", 5}, {"phase_text", "拂晓"}};
  struct Row {
    const char* name;
    Value command, result;
    std::optional<Crossing> want;
  } rows[] = {
      {"farm past midnight",
       {{"type", "farm.water"}},
       {{"success", true}, {"day_crossed", crossed}},
       Crossing{5, "拂晓"}},
      {"bare day number",
       {{"type", "survival.rest"}},
       {{"success", true}, {"day_crossed", 7}},
       Crossing{7, "拂晓"}},
      {"phase kept",
       {{"type", "farm.water"}},
       {{"success", true}, {"day_crossed", {{"day", 6}, {"phase_text", "上午"}}}},
       Crossing{6, "上午"}},
      {"world hub rest plays its own",
       {{"type", "survival.rest"}, {"suppress_day_transition", true}},
       {{"success", true}, {"day_crossed", crossed}},
       std::nullopt},
      {"failed", {{"type", "farm.water"}}, {{"success", false}, {"day_crossed", crossed}}, std::nullopt},
      {"story", {{"type", "story.advance"}}, {{"success", true}, {"day_crossed", crossed}}, std::nullopt},
      {"mainline",
       {{"type", "mainline.consume_story"}},
       {{"success", true}, {"day_crossed", crossed}},
       std::nullopt},
      {"no crossing", {{"type", "farm.water"}}, {{"success", true}}, std::nullopt},
      {"day zero",
       {{"type", "farm.water"}},
       {{"success", true}, {"day_crossed", {{"day", 0}}}},
       std::nullopt},
      {"empty result", {{"type", "farm.water"}}, Value::object(), std::nullopt},
  };
  for (const Row& r : rows) EXPECT_EQ(DayCrossPresenter::crossing_of(r.command, r.result), r.want) << r.name;
  // Day 0 is shown as day 1.
  EXPECT_EQ(RestDayTransition::seal_text(0, "夜间"), "第1日 · 夜间");
  // 2400 / 1920 = 1.25, while the width of 1080 would give only 1: the larger ratio is needed to
  // cover a tall screen.
  EXPECT_EQ(RestDayTransition::cover_scale({1080, 2400}), 1.25f);
}

class DayCrossPresenterTest : public ::testing::Test {
 protected:
  DayCrossPresenterTest() {
    vp = tree.root()->add_child(std::make_unique<gfx::Viewport>());
    presenter = vp->add_child(std::make_unique<DayCrossPresenter>());
    presenter->setup(&hub);
    // Counts every end, whether played out, cancelled or deactivated.
    presenter->day_transition_finished.connect([this] { ++finished; });
  }
  void cross(int day) {
    hub.command_dispatched.emit(
        Value{{"type", "farm.water"}},
        Value{{"success", true}, {"day_crossed", {{"day", day}, {"phase_text", "拂晓"}}}});
  }
  // Steps of 0.05 s, so 2.7 s is 54 frames. The small tolerance stops rounding in the running sum
  // from adding an extra one.
  void frames(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += 0.05) tree.process_frame(0.05);
  }
  SceneTree tree;
  GameDataCenter hub;
  gfx::Viewport* vp = nullptr;
  DayCrossPresenter* presenter = nullptr;
  int finished = 0;
};

TEST_F(DayCrossPresenterTest, OnePlayAtATimeForTwoPointEightSecondsThenFreed) {
  cross(5);
  ASSERT_TRUE(presenter->is_playing());
  RestDayTransition* t = presenter->transition();
  EXPECT_EQ(t->name(), "DayCrossTransition");
  EXPECT_EQ(t->seal_label()->text(), "第5日 · 拂晓");
  std::vector<std::string> phases;
  // Connected after the play began, so ink_cloud is recorded only if it is announced on a later
  // frame, not during the dispatch.
  t->phase_changed.connect([&](const std::string& p) { phases.push_back(p); });
  cross(6);  // dropped, not queued
  frames(2.7);
  EXPECT_TRUE(presenter->is_playing());
  EXPECT_GT(t->reveal_progress(), 0.9f);
  // Brings the total to 2.85 s, just past the end; t must not be used from here on.
  frames(0.15);
  EXPECT_FALSE(presenter->is_playing());
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(phases,
            (std::vector<std::string>{"ink_cloud", "dawn_reveal", "sunrise", "next_day", "complete"}));
  EXPECT_EQ(vp->find_child("DayCrossTransition"), nullptr);
}

TEST_F(DayCrossPresenterTest, CancelAndInactiveEndItAtOnce) {
  cross(3);
  frames(0.5);
  vp->layout();
  // The transition stops pointer input over the screen while it plays.
  EXPECT_EQ(vp->control_at({540, 960}), presenter->transition());
  // No frame runs between the input and the count, so cancelling has to finish within the call.
  EXPECT_TRUE(vp->push_input(gfx::InputEvent::action_event(gfx::kActionCancel)));
  EXPECT_EQ(finished, 1);
  cross(4);
  presenter->set_active(false);
  EXPECT_EQ(finished, 2);
  // While inactive, a crossing starts nothing.
  cross(5);
  EXPECT_FALSE(presenter->is_playing());
  presenter->set_active(true);
  cross(5);
  EXPECT_TRUE(presenter->is_playing());
}

}  // namespace
}  // namespace tv::ui
