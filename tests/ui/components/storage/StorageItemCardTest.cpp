// A storage card reused by position: it shows exactly its new card, reports
// each button's latest map, keeps locked buttons pressable, and a short tap
// (not a drag, not a long press) shows the support line.

#include "ui/components/storage/StorageItemCard.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/gfx/Button.h"
#include "engine/gfx/InputEvent.h"
#include "ui/components/kit/IconProbe.h"
#include "ui/harness/ScreenHarness.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;
using ::testing::Contains;
using ::testing::Not;

// The id goes into the command as well, so every button has a map of its own and a report can be
// traced to the button that sent it.
Value button(const char* id, const char* title, const char* type, const char* state = "available") {
  return Value{{"id", id},
               {"title", title},
               {"type", type},
               {"state", state},
               {"command", Value{{"type", "storage.use_supply"}, {"item_id", id}}}};
}

// Everything but the buttons is the same on each call. The icon path leads to no picture, which
// makes the card fall back on its drawing.
Value card(Value buttons) {
  return Value{{"id", "sweet_potato"},
               {"name", "红薯"},
               {"amount_text", "30斤｜约1筐｜已入仓"},
               {"support_text", "可支撑全庄 12日"},
               {"status_text", "状态: 安全"},
               {"status", "positive"},
               {"icon", "res://missing.png"},
               {"buttons", std::move(buttons)}};
}

// Sets up one card twice, going from four buttons to one, and looks for anything left over from
// the first setup.
TEST(StorageItemCardTest, ReuseShowsTheNewCardAndReportsTheLatestMap) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  auto* c = h.mount(std::make_unique<StorageItemCard>());
  c->set_position({40, 200});
  c->set_size({1000, 0});
  // Keeps copies of what was reported, the button's map and the card's name, so they can be read
  // after later setups.
  std::vector<std::pair<Value, std::string>> pressed;
  c->action_triggered.connect([&](const Value& a, const std::string& n) { pressed.emplace_back(a, n); });

  c->setup(card(Value::array({button("a", "做一顿红薯饭", "primary"), button("b", "查看用途", "secondary"),
                              button("c", "制作干粮", "secondary"), button("d", "照看", "danger")})));
  h.frames(2);
  auto texts = h.visible_texts();
  EXPECT_THAT(texts, Contains("做一顿红薯饭"));
  // This button was given as available, yet the card leaves it out.
  EXPECT_THAT(texts, Not(Contains("查看用途")));
  EXPECT_THAT(texts, Not(Contains("红"))) << "a missing picture is drawn, not a character on a disc";
  const gfx::Control* icon = c->get_node_as<gfx::Control>("Row/IconBox");
  EXPECT_TRUE(test::picture_drawn_at(h.screenshot("storage_item_card_drawn"), icon->global_rect()))
      << "the sweet potato is drawn where its picture goes";

  c->setup(card(Value::array({button("e", "下一顿再做", "secondary", "locked")})));
  h.frames(2);
  texts = h.visible_texts();
  EXPECT_THAT(texts, Contains("下一顿再做"));
  EXPECT_THAT(texts, Not(Contains("制作干粮")));
  EXPECT_THAT(texts, Not(Contains("照看")));
  ASSERT_TRUE(h.tap_text("下一顿再做"));
  ASSERT_EQ(pressed.size(), 1u) << "a locked button stays pressable";
  // The pressed button stands first, where "a" stood before. Getting "e" shows that the press
  // reports the map of the last setup, not the one the button was first given.
  EXPECT_EQ(pressed[0].first["id"], "e");
  EXPECT_EQ(pressed[0].second, "红薯");
  // The freeing is queued, so one more frame runs while the harness is still there.
  c->queue_free();
  h.frame();
}

TEST(StorageItemCardTest, AShortTapTogglesTheSupportLine) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  auto* c = h.mount(std::make_unique<StorageItemCard>());
  c->set_position({40, 200});
  c->set_size({1000, 0});
  // Without buttons a tap on the card cannot land on one of them.
  c->setup(card(Value::array()));
  h.frames(2);
  // The card stands at (40, 200), so the point is (540, 240).
  const gfx::Vec2 at = c->global_rect().pos + gfx::Vec2{500, 40};
  h.tap_at(at);
  EXPECT_TRUE(c->support_shown());
  EXPECT_THAT(h.visible_texts(), Contains("可支撑全庄 12日"));
  h.tap_at(at);
  EXPECT_FALSE(c->support_shown());
  h.drag(at, at + gfx::Vec2{0, gfx::kDragThreshold + 1}, 2);
  EXPECT_FALSE(c->support_shown()) << "a drag past the drag threshold scrolls, it does not toggle";
  h.drag(at, at + gfx::Vec2{0, gfx::kDragThreshold - 1}, 2);
  EXPECT_TRUE(c->support_shown()) << "a move within the drag threshold is still a tap";
  // The short move before left the line shown; this tap hides it again, so the long press starts
  // from a known state.
  h.tap_at(at);
  ASSERT_FALSE(c->support_shown());
  // 24 frames at 60 a second make the 0.4 s. Start and end are the same point, so time alone sets
  // this apart from a tap.
  h.drag(at, at, 24);  // 0.4 s held still: a long press
  EXPECT_FALSE(c->support_shown());
  // Shows the line once more, since a setup can be seen to hide it only when it was there.
  h.tap_at(at);
  c->setup(card(Value::array()));
  EXPECT_FALSE(c->support_shown()) << "a new setup hides it again";
  c->queue_free();
  h.frame();
}

}  // namespace
}  // namespace tv::ui
