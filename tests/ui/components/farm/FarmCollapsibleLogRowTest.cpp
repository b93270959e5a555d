// A folding log row: a press opens and shuts it, and every set-up folds it
// again unless its data says open.

#include "ui/components/farm/FarmCollapsibleLogRow.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/gfx/Image.h"
#include "engine/gfx/TextFinder.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/sweep/SweepChecks.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;
using ::testing::Contains;
using ::testing::Not;

// The row gets its data before it is mounted and must show it once it is in the tree. The press
// goes to the summary text, and the details count as visible only while the row is open.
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
  // Empty data also replaces the old summary with the default text, so nothing of the earlier
  // record stays.
  shown->setup(Value::object());
  h.frames(1);
  EXPECT_FALSE(shown->is_expanded()) << "a new set-up folds the row";
  EXPECT_THAT(h.visible_texts(), Contains("暂无记录"));
  shown->set_expanded(false);
  // In order: the press opens it, the empty setup folds it, and set_expanded(false) on the folded
  // row reports once more.
  EXPECT_EQ(reports, (std::vector<bool>{true, false, false})) << "reported also when nothing changed";
}

TEST(FarmCollapsibleLogRowTest, ALongDayShowsWholeAndItsFoldWordReadsOnThePaper) {
  const std::string day = "今日收获：一桶浑水压下干白土皮，叶尖暂时缓过来了。（点击展开）";
  // Each width gets its own harness, so the second row is laid out on a fresh screen.
  for (const float width : {1000.f, 640.f}) {
    SCOPED_TRACE(width);
    ScreenHarness h;
    TV_REQUIRE_SCREEN(h);
    auto row = std::make_unique<FarmCollapsibleLogRow>();
    row->setup(Value{{"summary", day}, {"icon", ""}});
    auto* shown = h.mount(std::move(row));
    shown->set_position({20, 200});
    shown->set_size({width, 80});
    h.frames(2);
    // Contains compares whole entries here, so a shortened summary would not match.
    EXPECT_THAT(h.visible_texts(), Contains(day));
    // Only faults that quote this row's summary count; others on the screen are passed over.
    for (const std::string& fault : test::sweep::screen_faults(h.viewport()))
      EXPECT_EQ(fault.find("今日收获"), std::string::npos) << fault;
    const auto picture = gfx::Image::load(h.screenshot("farm_log_row_long_day"));
    ASSERT_TRUE(picture.has_value());
    // Contrast is measured on the saved picture for all the texts seen, the fold word among them.
    EXPECT_THAT(test::sweep::contrast_faults(gfx::TextFinder::seen_texts(&h.viewport()), *picture),
                ::testing::IsEmpty());
  }
}

}  // namespace
}  // namespace tv::ui
