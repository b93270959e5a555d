// The suihua bottle strip: lit ticks for the drops, a refused drip that
// explains itself, the refill entry's refusals and its shown reports, and a
// hidden bar that keeps what it had.

#include "ui/components/farm/SuihuaBottleBar.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gfx/Button.h"
#include "ui/harness/ScreenHarness.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;
using ::testing::Contains;

// Builds a view for a bottle of three drops. The flag can sets both the button's state and the
// status line, and that line comes back as the body of the refusal when a drip is turned down.
// Without an ad argument the refill entry has an empty record.
Value bar_view(int drops, bool can, Value ad = Value::object()) {
  return Value{{"visible", true},
               {"dew_current", drops},
               {"dew_max", 3},
               {"dew_text", "岁华露 " + std::to_string(drops) + "/3"},
               {"status", can ? "每滴缩短1/3时间（推进20天），三滴恰熟" : "露尽，明晨凝一滴"},
               {"can_accelerate", can},
               {"command", {{"type", "farm.use_suihua_dew"}, {"plot_id", 2}}},
               {"ad", ad}};
}

TEST(SuihuaBottleBarTest, DropsDripAndRefusals) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  auto* bar = h.mount(std::make_unique<SuihuaBottleBar>());
  bar->set_size({1000, 140});
  std::vector<Value> drips;
  std::vector<std::string> refusals, shown;
  int refills = 0;
  bar->accelerate_requested.connect([&](const Value& c) { drips.push_back(c); });
  bar->blocked_feedback_requested.connect(
      [&](const std::string& t, const std::string& b) { refusals.push_back(t + "|" + b); });
  bar->ad_entry_exposed.connect([&](const std::string& id) { shown.push_back(id); });
  bar->rewarded_refill_requested.connect([&] { ++refills; });

  // Two drops of three: ticks 0 and 1 are lit, and tick 2 stays dark.
  bar->setup(bar_view(2, true));
  h.frames(1);
  EXPECT_EQ(bar->tick_color(0), SuihuaBottleBar::TICK_LIT);
  EXPECT_EQ(bar->tick_color(1), SuihuaBottleBar::TICK_LIT);
  EXPECT_EQ(bar->tick_color(2), SuihuaBottleBar::TICK_DARK);
  EXPECT_THAT(h.visible_texts(), Contains("岁华露 2/3"));
  ASSERT_TRUE(h.tap_text("滴露催熟"));
  ASSERT_EQ(drips.size(), 1u);
  // The view's command travels with the signal, so the plot it names reaches the listener.
  EXPECT_EQ(drips[0]["plot_id"], 2);

  // Both taps must land although neither action is allowed: the buttons stay pressable so that
  // they can explain themselves. Each refusal is recorded as title|body, the first taking its body
  // from the status and the second its wording from claimed_today.
  bar->setup(bar_view(0, false, Value{{"visible", true}, {"available", false}, {"claimed_today", true}}));
  h.frames(1);
  ASSERT_TRUE(h.tap_text("滴露催熟"));
  ASSERT_TRUE(h.tap_text("▶ 看广告补满岁华露"));
  EXPECT_EQ(drips.size(), 1u) << "a refused drip sends no command";
  EXPECT_EQ(refusals, (std::vector<std::string>{"暂不能催生|露尽，明晨凝一滴",
                                                "暂不能补满|今日已经补满过岁华露，明日可再次使用。"}));
  EXPECT_TRUE(shown.empty()) << "an entry that cannot be used is not reported as shown";

  const Value open{{"visible", true}, {"available", true}, {"placement_id", "suihua_refill_daily"}};
  bar->setup(bar_view(0, false, open));
  // The same open entry set up twice is reported twice: exposure is counted by set-up, not once
  // for a placement. Neither report waits for a frame.
  bar->setup(bar_view(0, false, open));
  EXPECT_EQ(shown, (std::vector<std::string>{"suihua_refill_daily", "suihua_refill_daily"}));
  h.frames(1);
  ASSERT_TRUE(h.tap_text("▶ 看广告补满岁华露"));
  EXPECT_EQ(refills, 1);

  bar->setup(Value{{"visible", false}, {"status", "薪火系统降临后显现"}});
  h.frames(1);
  EXPECT_FALSE(h.is_seen(bar));
  // A view with no drops, text or command is still accepted, and can_accelerate is read from it.
  bar->setup(Value{{"visible", true}, {"can_accelerate", true}});
  EXPECT_TRUE(bar->can_accelerate());
}

}  // namespace
}  // namespace tv::ui
