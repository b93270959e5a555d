// The seed dialog: its wording for a named and an unnamed plot, an empty
// store, and a seed button that reports its crop (taken from the command
// when the card has none).

#include "ui/components/farm/SeedSelectionDialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/harness/ScreenHarness.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;
using ::testing::Contains;

TEST(SeedSelectionDialogTest, ListsTheSeedsAndReportsTheChoice) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  auto dialog = std::make_unique<SeedSelectionDialog>();
  // Set up before it is in the tree: the list is drawn on entry.
  dialog->setup("", Value::array());
  auto* shown = h.mount(std::move(dialog));
  h.frames(1);
  EXPECT_THAT(h.visible_texts(), Contains("选定后即把种子下进当前地块。每垄只能选一种。"));
  EXPECT_THAT(h.visible_texts(), Contains("仓里没有能下垄的种子。"));

  std::vector<std::string> chosen;
  int cancels = 0;
  shown->seed_selected.connect([&](const std::string& crop) { chosen.push_back(crop); });
  shown->cancelled.connect([&] { ++cancels; });
  shown->setup("第2垄",
               Value::array({Value{{"id", "plant_millet"}, {"title", "种粟"}, {"crop_id", "millet"}},
                             Value{{"title", "种番茄"},
                                   {"command", {{"type", "farm.plant_crop"}, {"crop_id", "tomato"}}}}}));
  h.frames(2);
  EXPECT_THAT(h.visible_texts(), Contains("选定后即把种子下进第2垄。每垄只能选一种。"));
  ASSERT_NE(h.find("SeedSelectionDialog/Panel/Column/SeedScroll/SeedList/SeedButton_tomato"), nullptr);
  ASSERT_TRUE(h.tap_text("种番茄", true));
  ASSERT_TRUE(h.tap_text("取消"));
  EXPECT_EQ(chosen, (std::vector<std::string>{"tomato"}));
  EXPECT_EQ(cancels, 1);
}

}  // namespace
}  // namespace tv::ui
