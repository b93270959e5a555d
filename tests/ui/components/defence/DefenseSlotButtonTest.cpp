// A deployment slot as a player sees it, and what its press hands the host.

#include "ui/components/defence/DefenseSlotButton.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/gfx/Label.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;
using ::testing::Contains;

TEST(DefenseSlotButtonTest, AnEmptyRowShowsItsDefaultsAndAPressHandsBackACopy) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  auto owned = std::make_unique<DefenseSlotButton>();
  DefenseSlotButton* button = owned.get();
  // A row given before the tree shows when the button enters it.
  button->setup(Value::object());
  button->set_size({300, 160});
  h.mount(std::move(owned));
  h.frames(2);
  const auto texts = h.visible_texts();
  EXPECT_THAT(texts, Contains("守位"));
  EXPECT_THAT(texts, Contains("未安排"));
  EXPECT_THAT(texts, Contains("点击选择"));
  auto* value = button->get_node_as<gfx::Label>("Content/SlotValue");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->color(), UIStyle::COLOR_STAMP_RED);

  const Value row{{"id", "gate"},
                  {"name", "正门"},
                  {"value", "青漪"},
                  {"detail", "平常适配｜守备 10+0"},
                  {"filled", true}};
  button->setup(row);
  h.frames(1);
  EXPECT_EQ(value->color(), UIStyle::COLOR_INK);
  EXPECT_EQ(button->get_meta("slot_id"), "gate");
  std::vector<Value> got;
  button->slot_selected.connect([&](const Value& slot) { got.push_back(slot); });
  ASSERT_TRUE(h.tap_text("青漪"));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], row);
  h.viewport().remove_child(button);
}

}  // namespace
}  // namespace tv::ui
