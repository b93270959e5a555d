// Today's prestige changes: signed totals and values in their colours, and a
// tap on a row that carries a command hands that command back once.

#include <gmock/gmock.h>

#include "engine/gfx/Label.h"
#include "ui/components/world_hub/DailyChangePanel.h"
#include "ui/components/world_hub/ReputationLadder.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui::test {
namespace {

// Feeds the daily change panel and the reputation ladder with small records and looks up the
// resulting texts on a harness screen. Both widgets are set up twice, the second time with less
// data, to show that old rows and cells go away. The panel's item_clicked signal is collected in a
// list, so a tap that sends nothing and a tap that sends twice both show in its size.
TEST(DailyChangePanelTest, SignsColoursAndOneCommandPerTap) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  h.install_services();
  auto* panel = h.mount(std::make_unique<DailyChangePanel>());
  panel->set_anchors_preset(gfx::LayoutPreset::TopWide);
  std::vector<Value> clicked;
  panel->item_clicked.connect(panel, [&](const Value& c) { clicked.push_back(c); });
  // One row for each rule: zero is written +0 in plain ink, a loss is red, and value_text replaces
  // the number while the colour still follows value, so 少许 is red because of its -1.
  panel->setup(Value{
      {"total", -3},
      {"items", Value::array({Value{{"title", "施粥"}, {"value", 0}}, Value{{"title", "闭门"}, {"value", -2}},
                              Value{{"title", "赊账"},
                                    {"value", -1},
                                    {"value_text", "少许"},
                                    {"command", {{"type", "reputation.review"}}}}})}});
  h.frames(2);
  EXPECT_TRUE(h.find_text("今日名望变化"));
  EXPECT_TRUE(h.find_text("总计 -3"));
  auto colour = [&](const char* text) { return dynamic_cast<gfx::Label*>(h.find_text(text))->color(); };
  EXPECT_EQ(colour("+0"), UIStyle::COLOR_INK);
  EXPECT_EQ(colour("-2"), UIStyle::COLOR_FAMINE_RED);
  EXPECT_EQ(colour("少许"), UIStyle::COLOR_FAMINE_RED);
  ASSERT_TRUE(h.tap_text("施粥"));  // no command: nothing
  EXPECT_TRUE(clicked.empty());
  ASSERT_TRUE(h.tap_text("赊账"));
  ASSERT_EQ(clicked.size(), 1u);
  EXPECT_EQ(clicked[0], (Value{{"type", "reputation.review"}}));
  // Without an items key the list is emptied, not left as it was.
  panel->setup(Value{{"total", 0}});
  h.frames(2);
  EXPECT_TRUE(h.find_text("总计 +0"));
  EXPECT_FALSE(h.find_text("赊账"));
}

// The 3000 in 120/3000 is not in the data; the ladder supplies it. A current_text replaces the
// whole figure, and an empty stage list removes the cells of the setup before.
TEST(ReputationLadderTest, TheCurrentValueAndOneCellPerStage) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  auto* ladder = h.mount(std::make_unique<ReputationLadder>());
  ladder->set_anchors_preset(gfx::LayoutPreset::TopWide);
  ladder->setup(Value{{"current", 120},
                      {"stages", Value::array({Value{{"name", "无名"}, {"threshold_text", "0"}},
                                               Value{{"name", "乡里有名"}, {"threshold_text", "300"}}})}});
  h.frames(2);
  EXPECT_TRUE(h.find_text("120/3000"));
  EXPECT_TRUE(h.find_text("乡里有名"));
  EXPECT_TRUE(h.find_text("300"));
  ladder->setup(Value{{"current_text", "名望 5"}, {"stages", Value::array()}});
  h.frames(2);
  EXPECT_TRUE(h.find_text("名望 5"));
  EXPECT_FALSE(h.find_text("乡里有名"));
}

}  // namespace
}  // namespace tv::ui::test
