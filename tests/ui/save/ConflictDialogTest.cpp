// The cloud-conflict dialog: what each side's column says, a set-up given
// before the dialog is shown, and a choice taken once through the router.

#include <gtest/gtest.h>

#include "ui/harness/ScreenHarness.h"
#include "ui/save/ConflictDialog.h"

namespace tv::ui::test {
namespace {

TEST(ConflictDialogTest, RouteAndTimeLabels) {
  const std::pair<const char*, const char*> routes[] = {
      {"route_a", "开局流派"}, {"chapter1_flow", "开局流派"},    {"route_b", "资源流派"},
      {"", "未踏出村"},        {"route_c_route", "流派_c_流派"}, {"farming", "farming"}};
  for (const auto& [route, label] : routes) EXPECT_EQ(ConflictDialog::route_label(route), label) << route;
  EXPECT_EQ(ConflictDialog::time_label(0), "无记录");
  EXPECT_EQ(ConflictDialog::time_label(1700000000), "2023-11-14T22:13:20");
}

TEST(ConflictDialogTest, ASetUpBeforeShowingIsCopiedAndShownOnceReady) {
  ScreenHarness h;
  Value local{{"day", 12}, {"route", "route_a"}, {"playtime_seconds", 125}, {"updated_at", 1700000000}};
  Value cloud{{"day", 9}, {"route", "route_b"}};
  auto dialog = std::make_unique<ConflictDialog>();
  dialog->setup(local, cloud, Value{{"uuid", "u1"}});
  local["day"] = 99;  // the caller's later change does not reach it
  ConflictDialog* shown = h.mount(std::move(dialog));
  h.frame();
  for (const char* text :
       {"本地天数: 12天", "本地流派: 开局流派", "本地时长: 2分钟", "本地时间: 2023-11-14T22:13:20",
        "云端天数: 9天", "云端流派: 资源流派", "云端时长: 0分钟", "云端时间: 无记录"})
    EXPECT_TRUE(h.find_text(text)) << text;
  EXPECT_TRUE(h.find_text(ConflictDialog::BODY_TEXT));
  EXPECT_EQ(get_string(shown->cloud_archive(), "uuid"), "u1");
  int later = 0;
  shown->dismiss_selected.connect([&] { ++later; });
  ASSERT_TRUE(h.tap_text("暂不处理"));
  EXPECT_EQ(later, 1);
  EXPECT_TRUE(h.overlapping_texts().empty());
  EXPECT_TRUE(h.texts_outside_screen().empty());
  EXPECT_NE(h.screenshot("conflict_dialog"), "");
}

}  // namespace
}  // namespace tv::ui::test
