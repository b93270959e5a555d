/*
 * Plays a queue of three milestones through one popup by stepping the shared tweens by hand, so no
 * real time passes. Each `run` moves the popup along, and the labels and the dismissed count show
 * which milestone is up. The checks build on one another, so their order matters.
 */
#include <gtest/gtest.h>

#include "engine/core/SceneTree.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/Tween.h"
#include "engine/gfx/Viewport.h"
#include "ui/components/milestone/MilestonePopup.h"

namespace tv::ui {
namespace {

class MilestonePopupTest : public ::testing::Test {
 protected:
  // Tweens are shared by the whole process; one left running would reach into the next test.
  void TearDown() override { gfx::Tween::kill_all(); }
  void run(double seconds) {
    // The small slack keeps rounding from adding a step: 4.5 seconds is 225 steps.
    for (double t = 0; t < seconds - 1e-9; t += 0.02) gfx::Tween::process_all(0.02);
  }
  SceneTree tree;
  gfx::Viewport* vp = tree.root()->add_child(std::make_unique<gfx::Viewport>());
  MilestonePopup* drawer = vp->add_child(std::make_unique<MilestonePopup>());
};

TEST_F(MilestonePopupTest, MilestonesShowInOrderAboutFourAndAHalfSecondsApart) {
  int dismissed = 0;
  drawer->dismissed.connect([&] { ++dismissed; });
  drawer->show_milestones(
      Value::array({{{"category", "tech"}, {"title", "甲"}, {"points", 0}},
                    "skip",
                    {{"category", "odd"}, {"title", "乙"}, {"body", "正文"}, {"points", 2}},
                    {{"title", "丙"}}}));
  EXPECT_EQ(drawer->category_label()->text(), "科技");
  EXPECT_EQ(drawer->body_label()->text(), "");
  run(4.5);
  EXPECT_EQ(dismissed, 1);
  EXPECT_EQ(drawer->title_label()->text(), "乙");
  EXPECT_FALSE(drawer->category_label()->is_visible());
  EXPECT_EQ(drawer->body_label()->text(), "正文\n\n✦ 薪火点 +2 ✦");
  // A tap during the fade-in dismisses it at once and the next follows.
  run(0.1);
  // Lays out first, so the tap uses the drawer's current rectangle.
  vp->layout();
  vp->push_input(gfx::InputEvent::mouse_button(drawer->global_rect().pos + gfx::Vec2{5, 5}, true));
  run(0.2);
  EXPECT_EQ(dismissed, 2);
  EXPECT_EQ(drawer->title_label()->text(), "丙");
  run(4.5);
  EXPECT_EQ(dismissed, 3);
  EXPECT_FALSE(drawer->is_visible());
  EXPECT_FALSE(drawer->is_showing());
}

}  // namespace
}  // namespace tv::ui
