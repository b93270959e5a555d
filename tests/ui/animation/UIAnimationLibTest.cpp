/*
 * Steps the tweens returned by UIAnimationLib by hand and checks what they leave on the controls.
 * Each test gets a fresh tree with a viewport and one control; run() advances a tween until it is
 * no longer valid and reports the simulated time, so durations are checked without real waiting.
 */
#include <gtest/gtest.h>

#include "engine/core/SceneTree.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/ProgressBar.h"
#include "engine/gfx/Viewport.h"
#include "ui/animation/UIAnimationLib.h"

namespace tv::ui {
namespace {

using gfx::Control;
using gfx::Vec2;
using Lib = UIAnimationLib;

// Runs a tween to its end in 1/100 s steps; returns the time it took.
double run(const Lib::TweenRef& t, double limit = 5.0) {
  // A null tween gives 0, and an endless one returns once the limit is reached. Time grows in
  // whole steps, which is why durations are compared with a tolerance of 0.015, one and a half
  // steps.
  double time = 0;
  while (t && t->is_valid() && time < limit) {
    t->step(0.01);
    time += 0.01;
  }
  return time;
}

class UIAnimationLibTest : public ::testing::Test {
 protected:
  // Runs before the fixture's members are destroyed, so tweens left unfinished, such as the
  // endless pulse, are dropped while their controls still exist.
  void TearDown() override { gfx::Tween::kill_all(); }
  SceneTree tree;
  gfx::Viewport* vp = tree.root()->add_child(std::make_unique<gfx::Viewport>());
  Control* box = vp->add_child(std::make_unique<Control>("Box"));
};

TEST_F(UIAnimationLibTest, EveryEffectWithoutATargetDoesNothing) {
  EXPECT_EQ(Lib::fade_in(nullptr), nullptr);
  EXPECT_EQ(Lib::shake(nullptr), nullptr);
  EXPECT_EQ(Lib::number_count_up(nullptr, 0, 1), nullptr);
  EXPECT_EQ(Lib::progress_bar_fill(nullptr, 0, 1), nullptr);
  EXPECT_EQ(Lib::page_slide_transition(box, nullptr), nullptr);
  bool called = false;
  EXPECT_EQ(Lib::resource_fly("x.png", {}, {}, nullptr, 0.4, [&] { called = true; }), nullptr);
  EXPECT_FALSE(called);
}

TEST_F(UIAnimationLibTest, FadesHideOnlyWhenAskedAndStartFromTransparent) {
  // Starting at half alpha means the 0 read before any step can only come from fade_in itself.
  box->set_modulate({1, 1, 1, 0.5f});
  auto in = Lib::fade_in(box);
  EXPECT_FLOAT_EQ(box->modulate().a, 0.f);
  run(in);
  EXPECT_FLOAT_EQ(box->modulate().a, 1.f);
  run(Lib::fade_out(box, 0.1, false));
  EXPECT_TRUE(box->is_visible());
  EXPECT_FLOAT_EQ(box->modulate().a, 0.f);
  auto shrink = Lib::scale_shrink(box);
  shrink->step(0.1);
  EXPECT_TRUE(box->is_visible());  // hidden only once the shrink has ended
  run(shrink);
  EXPECT_FALSE(box->is_visible());
}

TEST_F(UIAnimationLibTest, DurationsOfStepwiseEffects) {
  struct Row {
    double shake_duration;
    // Steps do not shrink in proportion to time: 0.3 s gives 5, 0.2 s gives 4, and 0.04 s gives
    // none.
    int steps;
  } rows[] = {{0.3, 5}, {0.2, 4}, {0.04, 0}};
  for (const Row& r : rows) EXPECT_EQ(Lib::shake_steps(r.shake_duration), r.steps) << r.shake_duration;
  box->set_position({10, 10});
  EXPECT_NEAR(run(Lib::shake(box)), 0.3, 0.015);
  EXPECT_EQ(box->position(), (Vec2{10, 10}));
  EXPECT_NEAR(run(Lib::color_flash(box, {1, 0, 0, 1})), 0.45, 0.015);
  // A request of 0.8 s is cut to 0.4, while one of 0.1 s is raised to 0.25.
  EXPECT_EQ(Lib::fly_time(0.8), 0.4);
  EXPECT_EQ(Lib::fly_time(0.1), 0.25);
  auto pulse = Lib::pulse(box);
  // Only the limit ends this run, so a tween still valid afterwards has outlasted 3 s.
  run(pulse, 3.0);
  EXPECT_TRUE(pulse->is_valid());  // never ends by itself
}

TEST_F(UIAnimationLibTest, ResourceFlyWithMissingArtStillFliesFreesAndCallsBack) {
  int calls = 0;
  auto t = Lib::resource_fly("assets/images/none.png", {0, 500}, {400, 300}, box, 0.8, [&] { ++calls; });
  ASSERT_NE(t, nullptr);
  auto* icon = box->get_node_as<Control>("ResourceFlyIcon");
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->size(), (Vec2{48, 48}));
  EXPECT_NEAR(run(t), 0.4, 0.015);
  EXPECT_EQ(calls, 1);
  tree.process_frame(0);
  EXPECT_EQ(box->get_child_count(), 0u);
}

TEST_F(UIAnimationLibTest, CountersAndBarsStartWhereTheyAreTold) {
  auto* label = vp->add_child(std::make_unique<gfx::Label>("99"));
  run(Lib::number_count_up(label, 3, 12));
  EXPECT_EQ(label->text(), "12");
  auto* bar = vp->add_child(std::make_unique<gfx::ProgressBar>());
  // 90 lies outside the range 20 to 80, so reading 20 before the first step shows that the call
  // itself sets the start.
  bar->set_value(90);
  auto fill = Lib::progress_bar_fill(bar, 20, 80);
  EXPECT_EQ(bar->value(), 20);
  run(fill);
  EXPECT_NEAR(bar->value(), 80, 1e-4);
  auto* old_page = vp->add_child(std::make_unique<Control>("Old"));
  auto* new_page = vp->add_child(std::make_unique<Control>("New"));
  auto slide = Lib::page_slide_transition(old_page, new_page);
  EXPECT_EQ(new_page->position(), (Vec2{1080, 0}));  // comes in from the right
  run(slide);
  EXPECT_EQ(new_page->position(), (Vec2{0, 0}));
  EXPECT_EQ(old_page->position(), (Vec2{-1080, 0}));
  EXPECT_FALSE(old_page->is_visible());
}

}  // namespace
}  // namespace tv::ui
