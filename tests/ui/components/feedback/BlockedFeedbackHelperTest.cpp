/*
 * Pins how a refused action is judged, worded and shown. is_blocked decides from the action's own
 * keys, blocked_sentence joins title, reason, money gap and destination into one line, and
 * show_blocked_feedback puts that line on a toast layer or, when there is none, hands it to the
 * screen. The sentence table shares one hub that holds money, while the display test builds a
 * small tree by hand and passes no hub.
 */
#include <gtest/gtest.h>

#include "engine/core/SceneTree.h"
#include "engine/gfx/Viewport.h"
#include "ui/components/feedback/BlockedFeedbackHelper.h"
#include "ui/components/feedback/GlobalToastLayer.h"
#include "ui/components/feedback/ItemDisplayNames.h"
#include "ui/gameplay/core/GameDataCenter.h"

namespace tv::ui {
namespace {

using H = BlockedFeedbackHelper;

TEST(BlockedFeedbackHelperTest, WhatCountsAsBlocked) {
  EXPECT_FALSE(H::is_blocked({{"enabled", true}, {"state", "available"}, {"type", "primary"}}));
  // One blocking key is enough: type "disabled" wins over enabled true and state "available".
  EXPECT_TRUE(H::is_blocked({{"enabled", true}, {"state", "available"}, {"type", "disabled"}}));
  EXPECT_TRUE(H::is_blocked({{"state", "locked"}}));
  EXPECT_TRUE(H::is_blocked({{"enabled", false}}));
  // Missing keys do not block, so an empty action counts as open.
  EXPECT_FALSE(H::is_blocked(Value::object()));
}

TEST(BlockedFeedbackHelperTest, TheSentenceNamesTitleReasonGapAndWhereToGo) {
  // The purse of 1000 wen decides the gaps below: a cost of 1200 leaves 200 missing, while 900 is
  // covered and adds nothing.
  GameDataCenter hub(GameModules{}, Value{{"market", {{"silver_wen", 1000}}}});
  struct Row {
    const char* name;
    Value action;
    Value result;
    std::string want;
  } rows[] = {
      {"nothing known, farm command",
       {{"command", {{"type", "farm.till"}}}},
       {{"blocked", true}},
       "这项操作暂时办不成：眼下条件还没凑齐，先补足消耗再回来。 可去田间安排。"},
      {"empty title kept",
       {{"title", ""}, {"disabled_reason", " 缺水 "}},
       Value::object(),
       "暂时办不成：缺水"},
      {"money gap",
       {{"title", "修仓"}, {"command", {{"type", "manor.upgrade"}}}},
       {{"body", "银钱不够"}, {"cost", 1200}},
       "修仓暂时办不成：银钱不够 还差200文。 可去防务筹办。"},
      {"affordable", {{"title", "修仓"}}, {{"body", "人手不够"}, {"cost", 900}}, "修仓暂时办不成：人手不够"},
      {"cost as text gives no gap",
       {{"title", "修仓"}},
       {{"body", "b"}, {"cost", "1200"}},
       "修仓暂时办不成：b"},
      {"own route, no hint",
       {{"route", "farm_field"}, {"command", {{"type", "farm.till"}}}},
       {{"body", "b"}},
       "这项操作暂时办不成：b"},
  };
  // A missing title becomes "这项操作", but an empty one stays empty, and the reason is trimmed. The
  // hint about where to go follows the command's type, "farm." to the fields and "manor." to the
  // defences, and is left out when the action has its own route.
  for (const Row& r : rows) EXPECT_EQ(H::blocked_sentence(&hub, r.action, r.result), r.want) << r.name;
  // Without a hub nothing is previewed and no gap is worked out.
  EXPECT_EQ(H::blocked_sentence(nullptr, {{"title", "修仓"}}, {{"body", "b"}, {"cost", 1200}}),
            "修仓暂时办不成：b");
}

struct FallbackScreen : gfx::Control, BlockedFallbackHost {
  std::vector<std::string> shown;
  void _show_blocked_fallback(const std::string& text) override { shown.push_back(text); }
};

TEST(BlockedFeedbackHelperTest, ShownOnTheToastLayerElseThroughTheScreensFallback) {
  SceneTree tree;
  auto* vp = tree.root()->add_child(std::make_unique<gfx::Viewport>());
  auto* screen = vp->add_child(std::make_unique<FallbackScreen>());
  const Value action = {{"title", "煮粥"}, {"disabled_reason", "柴不够"}};
  // No toast layer is in the tree yet, so the text goes to the screen's own fallback.
  H::show_blocked_feedback(screen, nullptr, action);
  EXPECT_EQ(screen->shown, std::vector<std::string>{"煮粥暂时办不成：柴不够"});
  auto* toasts = vp->add_child(std::make_unique<GlobalToastLayer>());
  H::show_blocked_feedback(screen, nullptr, action);
  EXPECT_EQ(toasts->current().title, "条件提醒");
  EXPECT_EQ(toasts->current().body, "煮粥暂时办不成：柴不够");
  // Still one entry: once a toast layer exists, the fallback is not called as well.
  EXPECT_EQ(screen->shown.size(), 1u);
  EXPECT_EQ(ItemDisplayNames::format_money_delta_wen(1050), PlayerFacingNames::format_money_delta_wen(1050));
  // An unknown id gets a neutral name, so the raw id is not shown to the player.
  EXPECT_EQ(ItemDisplayNames::name_of("no_such_item_x"), "未命名物品");
}

}  // namespace
}  // namespace tv::ui
