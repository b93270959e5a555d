// The farm tool bar: a short list leaves its other buttons dead, a locked tool
// explains itself and still reports its press, and the sowing tool's guide
// targets come and go with each set-up.

#include "ui/components/farm/FarmToolBar.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/gfx/TextureButton.h"
#include "ui/components/kit/IconProbe.h"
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

// Every tool the farm offers shows a drawing of what it works with while no art ships, each its own, and
// no tool's first character on a disc.
TEST(FarmToolBarTest, EachToolIsDrawnAsWhatItWorksWith) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  auto* bar = h.mount(std::make_unique<FarmToolBar>());
  bar->set_size({1000, 170});
  bar->setup(Value::array(
      {Value{{"id", "manure"}, {"title", "施堆肥"}}, Value{{"id", "ash"}, {"title", "施草木灰"}},
       Value{{"id", "plant_tomato"}, {"title", "种番茄"}}, Value{{"id", "harvest"}, {"title", "收获"}},
       Value{{"id", "inspect"}, {"title", "查看详情"}}}));
  h.frames(2);
  for (const char* initial : {"肥", "灰", "种", "收", "察"})
    EXPECT_THAT(h.visible_texts(), ::testing::Not(::testing::Contains(initial)));
  const std::string shot = h.screenshot("farm_tools_drawn");
  std::vector<test::IconPlace> places;
  for (gfx::Control* d : test::controls_named(bar, "IconDrawing"))
    if (d->is_visible_in_tree()) places.push_back({d->get_path(), d->global_rect()});
  ASSERT_EQ(places.size(), 5u);
  for (const test::IconPlace& p : places) EXPECT_TRUE(test::picture_drawn_at(shot, p.where)) << p.what;
  EXPECT_TRUE(test::all_differ(shot, places));
}

}  // namespace
}  // namespace tv::ui
