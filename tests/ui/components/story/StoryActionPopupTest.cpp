/*
 * Drives the story popup through opening, confirming and closing, and checks the order of its
 * signals, the guide target it registers and its body text coming in bit by bit. The fixture
 * writes both signals into one list, `events`, so their order can be compared directly. The tests
 * advance the clock by 0.7 s after showing a card and by 0.3 s after closing it, because both take
 * time.
 */
#include "ui/components/story/StoryActionPopup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/guide_targets/GuideTargetIds.h"
#include "ui/guide_targets/GuideTargetRegistry.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui::test {
namespace {

using ::testing::Contains;

class StoryActionPopupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TV_REQUIRE_SCREEN(h);
    h.install_services();
  }
  void TearDown() override {
    if (popup != nullptr) popup->queue_free();
    if (h.ok()) h.frame();
  }
  // Connects the signals before a card is shown, so `events` misses nothing. TearDown frees the
  // popup through the member set here.
  StoryActionPopup* mount() {
    popup = h.mount(std::make_unique<StoryActionPopup>());
    popup->dismissed.connect([this] { events.push_back("dismissed"); });
    popup->action_confirmed.connect([this](const std::string& id) { events.push_back("confirmed:" + id); });
    return popup;
  }
  ScreenHarness h;
  StoryActionPopup* popup = nullptr;
  std::vector<std::string> events;
};

TEST_F(StoryActionPopupTest, DefaultsShowAndTheConfirmButtonReportsItsActionFirst) {
  // An empty object leaves all to the defaults. With no `action_id` there is nothing to confirm,
  // so the button reports `dismissed` alone.
  mount()->show_action(Value::object());
  h.advance(0.7);
  EXPECT_THAT(h.visible_texts(), Contains("行动"));
  EXPECT_THAT(h.visible_texts(), Contains("知道了"));
  EXPECT_FLOAT_EQ(popup->card_min_width(), 820.f);
  ASSERT_TRUE(h.tap_text("知道了"));
  EXPECT_EQ(events, (std::vector<std::string>{"dismissed"}));

  popup->show_action(
      Value{{"action_id", "hunting_track_refresh"}, {"title", "换一条兽道"}, {"body", "看一段广告。"}});
  h.advance(0.7);
  ASSERT_TRUE(h.tap_text("知道了"));
  // The list still starts with the first card's entry. The new pair comes as soon as the button is
  // tapped, before the closing has run its 0.3 s.
  EXPECT_EQ(events, (std::vector<std::string>{"dismissed", "confirmed:hunting_track_refresh", "dismissed"}));
  h.advance(0.3);
  EXPECT_FALSE(popup->is_visible());
}

TEST_F(StoryActionPopupTest, WhileTheCardShowsTheGuidePointsAtItsButton) {
  GuideTargetRegistry& guide = GuideTargetRegistry::widgets();
  mount();
  EXPECT_EQ(guide.get_registered_target(guide_ids::RESULT_CARD), nullptr);
  popup->show_action(Value{{"confirm_text", "记下了"}});
  h.advance(0.7);
  tv::Node* target = guide.get_registered_target(guide_ids::RESULT_CARD);
  ASSERT_NE(target, nullptr);
  // The target is the confirm button itself, found by the caption this card was given, not the
  // card around it.
  EXPECT_EQ(target, h.find_text("记下了"));
  ASSERT_TRUE(h.tap(dynamic_cast<gfx::Control*>(target)));
  EXPECT_EQ(guide.get_registered_target(guide_ids::RESULT_CARD), nullptr) << "put away, it points nowhere";
}

TEST_F(StoryActionPopupTest, APressCompletesTheBodyOnceAndTheBadgeKeepsItsColour) {
  // Not made through mount(), since the data has to arrive before the popup enters the tree.
  auto owned = std::make_unique<StoryActionPopup>();
  owned->show_action(
      Value{{"title", "支线纪事"}, {"body", "写入纪事的一段话。"}, {"badge_color", "#35572C"}});
  popup = h.mount(std::move(owned));
  // Three frames are enough to show the card but too few for the body to be fully out.
  h.frames(3);
  EXPECT_TRUE(popup->is_shown()) << "data given before entering the tree is shown once it has";
  EXPECT_TRUE(popup->revealing());
  h.tap_at({540, 300});
  EXPECT_FALSE(popup->revealing());
  EXPECT_TRUE(popup->is_shown()) << "a press beside the buttons never closes it";
  EXPECT_EQ(popup->badge_color().r, UIStyle::COLOR_LIFE_GREEN.r);
  popup->hide_popup();
  h.advance(0.3);
  // Gives no `badge_color`, so the green from the first card has to survive both the closing and
  // this new setup.
  popup->show_action(Value{{"title", "再来"}});
  h.advance(0.7);
  EXPECT_EQ(popup->badge_color().g, UIStyle::COLOR_LIFE_GREEN.g) << "no colour given keeps the last";
  EXPECT_THAT(h.visible_texts(), Contains("再来"));
}

}  // namespace
}  // namespace tv::ui::test
