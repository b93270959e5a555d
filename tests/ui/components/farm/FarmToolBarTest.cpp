// The farm tool bar: a short list leaves its other buttons dead, a locked tool
// explains itself and still reports its press, and the sowing tool's guide
// targets come and go with each set-up.

#include "ui/components/farm/FarmToolBar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/gfx/TextureButton.h"
#include "ui/harness/ScreenHarness.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;

TEST(FarmToolBarTest, ButtonsFollowTheToolsAndLockedToolsStillReport) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  std::vector<std::string> live;
  FarmToolBar::set_guide_hooks(
      {[&](const std::string& id, tv::Node*) { live.push_back(id); },
       [&](const std::string& id) { live.erase(std::find(live.begin(), live.end(), id)); },
       {}});
  // The hooks hold this test's list: cleared however the test ends.
  struct Reset {
    ~Reset() { FarmToolBar::set_guide_hooks({}); }
  } reset;
  auto* bar = h.mount(std::make_unique<FarmToolBar>());
  bar->set_size({1000, 170});
  h.frames(1);
  EXPECT_EQ(bar->tool_ids(), (std::vector<std::string>{"ash", "water", "till", "inspect"})) << "the defaults";
  std::vector<std::string> pressed;
  bar->tool_clicked.connect([&](const std::string& id) { pressed.push_back(id); });

  const Value locked{{"id", "water"},
                     {"title", "手动浇水"},
                     {"cost", "黄土浑水 ×3 · 体力 3"},
                     {"state", "locked"},
                     {"disabled_reason", "仓里水不足"},
                     {"description", "救回发白田垄"}};
  bar->setup(Value::array({Value{{"id", "sow"}, {"title", "下种"}}, locked}));
  h.frames(1);
  EXPECT_EQ(FarmToolBar::hint_text(locked), "手动浇水｜黄土浑水 ×3 · 体力 3｜已锁：仓里水不足");
  EXPECT_EQ(bar->button(1)->tooltip_text(), FarmToolBar::hint_text(locked));
  EXPECT_EQ(live, (std::vector<std::string>{"tool_sow", "tool_plant_sweet_potato", "tool_water"}));
  ASSERT_TRUE(h.tap_text("手动浇水"));
  ASSERT_TRUE(h.tap(bar->button(0)));
  EXPECT_TRUE(bar->button(2)->disabled());
  h.tap(bar->button(2));
  h.tap(bar->button(3));
  EXPECT_EQ(pressed, (std::vector<std::string>{"water", "sow"}));

  // The next set-up drops the old targets first; five tools get a fifth button.
  bar->setup(Value::array({Value{{"id", "manure"}}, Value{{"id", "ash"}}, Value{{"id", "water"}},
                           Value{{"id", "till"}}, Value{{"id", "inspect"}, {"energy_cost", 1}}}));
  EXPECT_EQ(live,
            (std::vector<std::string>{"tool_manure", "tool_ash", "tool_water", "tool_till", "tool_inspect"}));
  EXPECT_EQ(bar->button_count(), 5);
  EXPECT_EQ(FarmToolBar::hint_text(Value{{"title", "查看详情"}, {"energy_cost", 1}}), "查看详情｜体力 1");
  auto removed = h.viewport().remove_child(bar);
  EXPECT_TRUE(live.empty()) << "leaving the tree unregisters every target";
}

}  // namespace
}  // namespace tv::ui
