/*
 * Checks the story card's taps, folding, emphasis and seals, and the timing of the typewriter
 * label. The fixture mounts one card, counts its `clicked` signals and sends raw touches, so a
 * test can choose where a press starts and where it ends. The label has its own test, which steps
 * the clock in small amounts and compares the running count of characters.
 */
#include "ui/components/story/StoryTextCard.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/gfx/InputEvent.h"
#include "engine/gfx/Viewport.h"
#include "ui/components/story/TypewriterLabel.h"
#include "ui/harness/ScreenHarness.h"

namespace tv::ui::test {
namespace {

using ::testing::Contains;

class StoryTextCardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TV_REQUIRE_SCREEN(h);
    card = h.mount(std::make_unique<StoryTextCard>());
    card->set_position({60, 400});
    card->set_size({960, 0});
    card->clicked.connect([this] { ++clicks; });
    card->setup(Value{
        {"title", "粮市"}, {"text", "今日粮市大乱，米价一日三涨。"}, {"emphasis", Value::array({"粮市"})}});
    h.frames(2);
  }
  void TearDown() override {
    if (card != nullptr) card->queue_free();
    if (h.ok()) h.frame();
  }
  // The press and the release get a frame each, with no move between them, so the card has just
  // the two points to tell a tap from a drag.
  void press_release(gfx::Vec2 down, gfx::Vec2 up) {
    h.viewport().push_input(gfx::InputEvent::touch(down, true, 0, 0));
    h.frame();
    h.viewport().push_input(gfx::InputEvent::touch(up, false, 0, 0));
    h.frame();
  }
  ScreenHarness h;
  StoryTextCard* card = nullptr;
  int clicks = 0;
};

TEST_F(StoryTextCardTest, ATapWithinTheDragThresholdClicksAndADragOrTheToggleDoesNot) {
  const gfx::Vec2 at = card->global_rect().pos + gfx::Vec2{200, 60};
  // A distance equal to the threshold is still a tap; one more makes it a drag.
  press_release(at, at + gfx::Vec2{gfx::kDragThreshold, 0});
  EXPECT_EQ(clicks, 1);
  press_release(at, at + gfx::Vec2{gfx::kDragThreshold + 1, 0});
  EXPECT_EQ(clicks, 1) << "a drag is not a tap";
  h.viewport().push_input(gfx::InputEvent::touch(at, false, 0, 0));
  h.frame();
  EXPECT_EQ(clicks, 1) << "a release without a press is nothing";

  EXPECT_THAT(h.visible_texts(), Contains(StoryTextCard::UNFOLD_TEXT));
  ASSERT_TRUE(h.tap_text(StoryTextCard::UNFOLD_TEXT));
  EXPECT_FALSE(card->folded());
  EXPECT_THAT(h.visible_texts(), Contains(StoryTextCard::FOLD_TEXT));
  EXPECT_EQ(clicks, 1) << "the fold toggle is not a tap on the card";
  // The card was unfolded above, so staying unfolded shows that the setup left the state alone.
  card->setup(Value{{"title", "又一页"}});
  EXPECT_FALSE(card->folded()) << "a setup without `folded` keeps the state";
}

TEST_F(StoryTextCardTest, EmphasisSealsAndTheFoldedHeightFollowTheirRules) {
  // Wraps the word where it stands in the text; 不在 does not occur there and leaves no trace.
  EXPECT_EQ(StoryTextCard::with_emphasis("今日粮市大乱", Value::array({"粮市", "不在"})),
            "今日[color=#B5312F]粮市[/color]大乱");
  EXPECT_EQ(StoryTextCard::stamp_for_seal(""), "assets/images/transparent/02_survival/002_seal_stamp_1.png");
  // A seal name without a stamp of its own gets the same stamp as "complete".
  EXPECT_EQ(StoryTextCard::stamp_for_seal("complete"), StoryTextCard::stamp_for_seal("anything"));
  EXPECT_EQ(StoryTextCard::stamp_for_seal("danger"),
            "assets/images/transparent/02_survival/003_seal_stamp_2.png");
  // 1.2 x 28 is 33.6, rounded up to 34 for a line, and two lines make 68. Rounding after doubling
  // would also give 68, from 67.2.
  EXPECT_FLOAT_EQ(card->folded_body_height(), 68.f) << "ceil(1.2 x 28) x 2 lines";
  EXPECT_THAT(h.visible_texts(), Contains(StoryTextCard::PROMPT_TEXT));
  h.screenshot("story_text_card");
}

TEST(TypewriterLabelTest, CharactersComeAtTheirSpeedAndPunctuationWaitsLonger) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  auto* label = h.mount(std::make_unique<TypewriterLabel>());
  // Holds the count reported with each character, so {1, 2} means two signals, not one for both.
  std::vector<int> typed;
  int finished = 0;
  label->character_typed.connect([&](int n) { typed.push_back(n); });
  label->typing_finished.connect([&] { ++finished; });
  label->start_typing("好，走");
  h.advance(0.05);
  EXPECT_EQ(typed, (std::vector<int>{1}));
  h.advance(0.05);
  EXPECT_EQ(typed, (std::vector<int>{1, 2}));
  // The mark came within the first 0.10 s. At 0.18 s its longer wait is still running; at 0.23 s
  // it is over and the last character is out.
  h.advance(0.08);
  EXPECT_EQ(typed.size(), 2u) << "the character after a mark waits about 114 ms";
  h.advance(0.05);
  EXPECT_EQ(typed, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(finished, 1);

  label->start_typing("[color=#B5312F]两字[/color]");
  // The colour tags are not counted, just the two characters between them.
  EXPECT_EQ(label->plain_length(), 2);
  label->complete_instantly();
  label->complete_instantly();
  EXPECT_EQ(finished, 2) << "a second complete does nothing";
  // An empty text has no character to type, yet it still reports its end, so whoever waits for
  // typing_finished is not left hanging.
  label->start_typing("");
  h.frame();
  EXPECT_EQ(finished, 3);
  label->queue_free();
  h.frame();
}

}  // namespace
}  // namespace tv::ui::test
