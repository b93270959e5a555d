// The crisis card: its defaults, the size rule of its button, and a press
// that reports the action (a locked one too, with its reason as a toast).

#include <gmock/gmock.h>

#include "engine/core/Text.h"
#include "ui/components/buttons/ActionChoiceButton.h"
#include "ui/components/feedback/GlobalToastLayer.h"
#include "ui/components/world_hub/PrimaryCrisisPanel.h"
#include "ui/harness/ScreenHarness.h"

namespace tv::ui::test {
namespace {

// Checks the crisis card in two ways: the button's size rule as a plain function, and the mounted
// card through its texts, button height and action_requested signal. The fixture collects each
// reported action in a list, so tests see both how many were sent and what was filled in. A toast
// layer is mounted along with the panel, because a locked action explains itself there after
// reporting.
TEST(PrimaryCrisisPanelRules, TheButtonWidthFollowsItsTitleBetween360And460) {
  // Stands in for real text measuring, at 28 px a character, so the expected widths do not depend
  // on a font.
  const auto by_chars = [](const std::string& t) { return float(text_length(t)) * 28.f; };
  // The width is the measured title plus 72, held between 360 and 460. Ten characters give 280 +
  // 72 = 352, raised to 360; thirteen give 364 + 72 = 436; fourteen give 392 + 72 = 464, cut to
  // 460. The flag changes only the height, from 66 to 88.
  EXPECT_EQ(PrimaryCrisisPanel::button_size("一二三四五六七八九十", false, by_chars), (gfx::Vec2{360, 66}));
  EXPECT_EQ(PrimaryCrisisPanel::button_size("一二三四五六七八九十一二三", false, by_chars),
            (gfx::Vec2{436, 66}));
  EXPECT_EQ(PrimaryCrisisPanel::button_size("一二三四五六七八九十一二三四", true, by_chars),
            (gfx::Vec2{460, 88}));
}

class PrimaryCrisisPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TV_REQUIRE_SCREEN(h);
    h.install_services();
    h.mount(std::make_unique<GlobalToastLayer>());
    panel = h.mount(std::make_unique<PrimaryCrisisPanel>());
    panel->set_anchors_preset(gfx::LayoutPreset::CenterLeft);
    panel->set_size({1000, 360});
    panel->action_requested.connect(panel, [this](const Value& a) { reported.push_back(a); });
  }
  // Looked up again on each call, so no test holds a button pointer across a setup.
  ActionChoiceButton* button() const {
    return dynamic_cast<ActionChoiceButton*>(panel->find_child("ActionButton"));
  }
  ScreenHarness h;
  PrimaryCrisisPanel* panel = nullptr;
  std::vector<Value> reported;
};

TEST_F(PrimaryCrisisPanelTest, AnEmptyRecordShowsTheDefaultsAndReportsTheBareButton) {
  panel->setup(Value::object());
  h.frames(2);
  for (const char* text : {"当前任务", "先处理眼前急务", "这件事不能再拖。", "立即处理"})
    EXPECT_TRUE(h.find_text(text)) << text;
  EXPECT_EQ(button()->get_combined_minimum_size().y, 66);
  ASSERT_TRUE(h.tap(button()));
  ASSERT_EQ(reported.size(), 1u);
  // With no action in the record the card still reports a complete one, filled with its own title,
  // type and icon text.
  EXPECT_EQ(get_string(reported[0], "title"), "立即处理");
  EXPECT_EQ(get_string(reported[0], "description"), "");
  EXPECT_EQ(get_string(reported[0], "type"), "primary");
  EXPECT_EQ(get_string(reported[0], "icon_text"), "急");
  EXPECT_FALSE(h.find_text("暂时办不成", true));
}

TEST_F(PrimaryCrisisPanelTest, ALockedActionStillReportsAndThenSaysWhy) {
  // The reason has spaces around it on purpose: the card must trim it before showing it, reporting
  // it as the description and putting it in the toast.
  panel->setup(Value{{"title", "歇息"},
                     {"action",
                      {{"id", "rest_conserve"},
                       {"title", "歇息保力"},
                       {"state", "locked"},
                       {"disabled_reason", "  先看完眼前这段剧情  "},
                       {"command", {{"type", "survival.execute_action"}}}}}});
  h.frames(2);
  // 88 rather than 66, as the locked button has a second line for the reason.
  EXPECT_EQ(button()->get_combined_minimum_size().y, 88);
  EXPECT_TRUE(h.find_text("先看完眼前这段剧情"));
  ASSERT_TRUE(h.tap(button()));
  h.frames(2);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(get_string(reported[0], "id"), "rest_conserve");
  EXPECT_EQ(get_string(reported[0], "type"), "secondary");
  EXPECT_EQ(get_string(reported[0], "description"), "先看完眼前这段剧情");
  EXPECT_TRUE(h.find_text("歇息保力暂时办不成:先看完眼前这段剧情", true));
  // An available action never shows its reason line.
  panel->setup(Value{{"action", {{"title", "打水"}, {"disabled_reason", "无"}}}});
  h.frames(2);
  EXPECT_EQ(button()->get_combined_minimum_size().y, 66);
  EXPECT_FALSE(h.find_text("无"));
}

}  // namespace
}  // namespace tv::ui::test
