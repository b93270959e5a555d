// The confirm dialog before a rewarded video: its texts, a veil that swallows
// taps, and one answer however fast the player taps.

#include "ui/components/ads/RewardedAdConfirmDialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/gfx/Button.h"
#include "ui/harness/ScreenHarness.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;
using ::testing::Contains;

TEST(RewardedAdConfirmDialogTest, ShowsItsTextsAndTheVeilTakesTapsWithoutAnswering) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  // The button is mounted before the dialog, so it lies beneath the veil. It spans x 40 to 340 and
  // y 40 to 140, so a leaked tap at (100, 80) would raise this count.
  int below = 0;
  auto* under = h.mount(std::make_unique<gfx::Button>("田里", "Under"));
  under->set_position({40, 40});
  under->set_size({300, 100});
  under->pressed.connect([&] { ++below; });
  auto* dialog = h.mount(RewardedAdConfirmDialog::create(Value{
      {"title", "请帮工驻场"}, {"body", "看一段广告，请乡邻驻场一旬。"}, {"confirm_text", "请他驻场"}}));
  // Both signals feed one counter, so a veil tap that confirmed or cancelled would show up either
  // way.
  int answers = 0;
  dialog->confirmed.connect([&] { ++answers; });
  dialog->cancelled.connect([&] { ++answers; });
  h.frames(2);
  const auto texts = h.visible_texts();
  EXPECT_THAT(texts, Contains("请帮工驻场"));
  EXPECT_THAT(texts, Contains("看一段广告，请乡邻驻场一旬。"));
  EXPECT_THAT(texts, Contains("请他驻场"));
  EXPECT_THAT(texts, Contains("再想想")) << "the default decline text";
  EXPECT_TRUE(h.overlapping_texts().empty());
  h.tap_at({100, 80});  // on the veil, over the button below
  h.tap_at({540, 1800});
  EXPECT_EQ(below, 0);
  EXPECT_EQ(answers, 0);
  EXPECT_FALSE(dialog->answered());
  // The same dialog must still answer after the swallowed taps, which shows that the veil did not
  // use up its single answer.
  ASSERT_TRUE(h.tap_text("请他驻场"));
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(below, 0);
}

TEST(RewardedAdConfirmDialogTest, TwoQuickPressesGiveOneAnswerAndTheDialogGoes) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  struct Case {
    bool confirm_first;
  };
  for (const Case c : {Case{true}, Case{false}}) {
    SCOPED_TRACE(c.confirm_first ? "confirm first" : "cancel first");
    auto* dialog = h.mount(RewardedAdConfirmDialog::create(Value::object()));
    h.frames(2);
    int yes = 0, no = 0;
    dialog->confirmed.connect([&] { ++yes; });
    dialog->cancelled.connect([&] { ++no; });
    // The dialog pointer dangles once the frame has removed the dialog, so its end is observed
    // through this weak handle and the pointer is not touched after the frame runs.
    const std::weak_ptr<void> alive = dialog->lifetime();
    // Both presses land before the frame ends.
    gfx::Button* first = c.confirm_first ? dialog->confirm_button() : dialog->cancel_button();
    gfx::Button* second = c.confirm_first ? dialog->cancel_button() : dialog->confirm_button();
    // Emitting the signals directly keeps all three presses inside one frame. The third repeats
    // the first button, so neither the other button nor the same one may answer again: confirm
    // first gives yes 1, no 0.
    first->pressed.emit();
    second->pressed.emit();
    first->pressed.emit();
    EXPECT_EQ(yes, c.confirm_first ? 1 : 0);
    EXPECT_EQ(no, c.confirm_first ? 0 : 1);
    h.frames(1);
    EXPECT_TRUE(alive.expired()) << "removed at the end of the frame";
  }
}

}  // namespace
}  // namespace tv::ui
