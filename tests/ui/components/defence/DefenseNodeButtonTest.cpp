// A defence-work badge: its stand-in when the picture is missing, and a tap
// that a locked work reports too.

#include "ui/components/defence/DefenseNodeButton.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ui/harness/ScreenHarness.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;
using ::testing::Contains;

// Mounts a badge for a locked work whose picture can't be found, then checks its texts, its
// tooltip and the signal a tap sends. Being locked changes the tip but doesn't block the press, so
// whoever listens to node_selected must look at the row's state itself.
TEST(DefenseNodeButtonTest, ALockedWorkStillReportsItsTapWithItsRow) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  auto* node = h.mount(std::make_unique<DefenseNodeButton>());
  node->set_position({200, 200});
  const Value row{{"id", "powder_trap"},
                  {"name", "火药陷坑"},
                  {"level", "未研"},
                  {"badge", "assets/images/transparent/23_assetV2/no_such_badge.png"},
                  {"position", Value{{"x", 620}, {"y", 150}}},
                  {"state", "locked"}};
  node->setup(row);
  h.frames(2);
  const auto texts = h.visible_texts();
  EXPECT_THAT(texts, Contains("火药陷坑"));
  EXPECT_THAT(texts, Contains("未研"));
  // Contains matches a whole text, so the name "火药陷坑" doesn't satisfy this; a separate label with
  // the single character must exist.
  EXPECT_THAT(texts, Contains("火")) << "the missing badge keeps its drawn stand-in";
  EXPECT_EQ(node->tooltip_text(), DefenseNodeButton::LOCKED_TIP);
  std::vector<Value> got;
  node->node_selected.connect([&](const Value& r) { got.push_back(r); });
  ASSERT_TRUE(h.tap(node));
  ASSERT_EQ(got.size(), 1u);
  // The signal carries the whole row as it was given to setup(), including keys such as "position"
  // and "state".
  EXPECT_EQ(got[0], row);
  h.viewport().remove_child(node);
}

}  // namespace
}  // namespace tv::ui
