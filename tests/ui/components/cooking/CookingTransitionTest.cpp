// The serving card under a stepped clock: it finishes 1.16 s after a show, a
// replay restarts it with one signal, finishing at once is idempotent, and the
// card sits where the screen size puts it.

#include "ui/components/cooking/CookingTransition.h"

#include <gtest/gtest.h>

#include "ui/harness/ScreenHarness.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;

TEST(CookingTransitionTest, FinishesOnceAfterItsShowAndRestartsOnReplay) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  auto* t = h.mount(std::make_unique<CookingTransition>());
  int finished = 0;
  t->transition_finished.connect([&] { ++finished; });
  h.frame();

  t->play_transition("火候正好", "番茄炖菜");
  h.frames(3);
  EXPECT_TRUE(t->is_visible());
  EXPECT_EQ(t->recipe_text(), "番茄炖菜 · 出锅");
  EXPECT_EQ(t->quality_text(), "火候正好");
  h.advance(1.10);
  EXPECT_EQ(finished, 0);
  h.advance(0.1);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(t->is_visible());

  t->play_transition("普通", "粥");
  h.advance(0.5);
  t->play_transition("可口", "红薯粥");  // cut short: no signal for the first show
  EXPECT_EQ(t->recipe_text(), "红薯粥 · 出锅");
  h.advance(1.10);
  EXPECT_EQ(finished, 1);
  h.advance(0.1);
  EXPECT_EQ(finished, 2);

  t->play_transition("将就", "粥");
  h.advance(0.3);
  t->finish_immediately();
  EXPECT_EQ(finished, 3);
  EXPECT_FALSE(t->is_visible());
  t->finish_immediately();
  h.advance(1.0);
  EXPECT_EQ(finished, 3) << "finishing twice or after the end emits nothing";
  t->queue_free();
  h.frame();
}

TEST(CookingTransitionTest, AWidgetThatNeverPlayedFinishesOnce) {
  CookingTransition t;
  int finished = 0;
  t.transition_finished.connect([&] { ++finished; });
  t.finish_immediately();
  t.finish_immediately();
  EXPECT_EQ(finished, 1);
}

TEST(CookingTransitionTest, CardPlaceAndQualityColours) {
  const gfx::Rect2 big = CookingTransition::card_rect({1080, 1920});
  EXPECT_FLOAT_EQ(big.pos.x, 260.f);
  EXPECT_NEAR(big.pos.y, 703.2f, 0.01f);
  EXPECT_FLOAT_EQ(big.size.x, 560.f);
  EXPECT_FLOAT_EQ(big.size.y, 264.f);
  EXPECT_NEAR(CookingTransition::card_rect({600, 1000}).size.x, 492.f, 0.01f);
  EXPECT_EQ(CookingTransition::quality_color("不明"), CookingTransition::quality_color("普通"));
  EXPECT_NE(CookingTransition::quality_color("火候正好"), CookingTransition::quality_color("普通"));
}

}  // namespace
}  // namespace tv::ui
