// A folding log row: a press opens and shuts it, and every set-up folds it
// again unless its data says open.

#include "ui/components/farm/FarmCollapsibleLogRow.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "ui/harness/ScreenHarness.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;
using ::testing::Contains;
using ::testing::Not;

TEST(FarmCollapsibleLogRowTest, FoldsOpenAndShut) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  auto row = std::make_unique<FarmCollapsibleLogRow>();
  row->setup(Value{{"summary", "当前安排：2 项进行中（点击展开）"}, {"details", "浇水：先救缺水垄"}});
  auto* shown = h.mount(std::move(row));
  shown->set_size({1000, 80});
  h.frames(1);
  std::vector<bool> reports;
  shown->expanded_changed.connect([&](bool v) { reports.push_back(v); });
  EXPECT_THAT(h.visible_texts(), Contains("展开 ▼"));
  EXPECT_THAT(h.visible_texts(), Not(Contains("浇水：先救缺水垄")));
  ASSERT_TRUE(h.tap_text("当前安排：2 项进行中（点击展开）"));
  h.frames(1);
  EXPECT_TRUE(shown->is_expanded());
  EXPECT_THAT(h.visible_texts(), Contains("浇水：先救缺水垄"));
  EXPECT_THAT(h.visible_texts(), Contains("收起 ▲"));
  shown->setup(Value::object());
  h.frames(1);
  EXPECT_FALSE(shown->is_expanded()) << "a new set-up folds the row";
  EXPECT_THAT(h.visible_texts(), Contains("暂无记录"));
  shown->set_expanded(false);
  EXPECT_EQ(reports, (std::vector<bool>{true, false, false})) << "reported also when nothing changed";
}

}  // namespace
}  // namespace tv::ui
