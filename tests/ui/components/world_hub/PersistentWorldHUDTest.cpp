// The world HUD: what an empty hud section shows, the health colours, and the
// food and water figures answering one press (before its release).

#include <gmock/gmock.h>

#include "engine/gfx/InputEvent.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/Viewport.h"
#include "ui/components/world_hub/PersistentWorldHUD.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui::test {
namespace {

// Mounts the world HUD with an empty section, then checks its default texts, its health colours
// and its two ledger signals. The signals only raise the counters food and water, so each test can
// tell how often a press was answered and by which figure. Nodes inside the HUD are found by name,
// which ties these tests to names such as HealthLabel and FoodLabel.
class PersistentWorldHUDTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TV_REQUIRE_SCREEN(h);
    h.install_services();
    auto made = std::make_unique<PersistentWorldHUD>();
    made->setup(Value::object());  // before it is ready: applied once it is
    hud = h.mount(std::move(made));
    hud->set_anchors_preset(gfx::LayoutPreset::TopWide);
    hud->food_ledger_requested.connect(hud, [this] { ++food; });
    hud->water_ledger_requested.connect(hud, [this] { ++water; });
    h.frames(2);
  }
  // Gives null when the name is not found or the node is not a Label.
  gfx::Label* label(const char* name) const { return dynamic_cast<gfx::Label*>(hud->find_child(name)); }
  ScreenHarness h;
  PersistentWorldHUD* hud = nullptr;
  int food = 0, water = 0;
};

TEST_F(PersistentWorldHUDTest, AnEmptySectionShowsTheDefaults) {
  // The defaults are not all zero: health starts at 100/100 while stamina, food and water start at
  // 0.
  for (const char* text : {"当家 ⇄", "切换角色", "第1日 · 午后 · 尚余12时辰", "粮食\n0斤", "饮水\n0升",
                           "健康\n100/100·安稳", "体力\n0/100", "0文"})
    EXPECT_TRUE(h.find_text(text)) << text;
  EXPECT_FALSE(h.is_seen(
      hud->find_child("WeatherRow") ? dynamic_cast<gfx::Control*>(hud->find_child("WeatherRow")) : nullptr));
  EXPECT_FALSE(h.is_seen(hud->chronicle_alert()));
  struct Row {
    const char* status;
    gfx::Color colour;
  };
  // One HUD takes all three records in turn, so each colour must replace the one before. The flag
  // chronicle_alert is set here as well, for the check after the loop.
  for (const Row& row : {Row{"critical", UIStyle::COLOR_STAMP_RED}, Row{"warning", UIStyle::COLOR_GRAIN_GOLD},
                         Row{"positive", UIStyle::COLOR_STORY_TEXT}}) {
    hud->setup(Value{{"health_status", row.status}, {"chronicle_alert", true}});
    h.frames(1);
    EXPECT_EQ(label("HealthLabel")->color(), row.colour) << row.status;
  }
  EXPECT_TRUE(h.is_seen(hud->chronicle_alert()));
}

TEST_F(PersistentWorldHUDTest, TheFoodFigureAnswersThePressOnceAndARightClickNothing) {
  const gfx::Rect2 r = label("FoodLabel")->global_rect();
  // The middle of the label: its corner plus half its size. This relies on the frames run in
  // SetUp, which give the label its place.
  const gfx::Vec2 at = r.pos + r.size * 0.5f;
  // Events are pushed by hand because the count has to be read between press and release, which a
  // single tap call would not allow.
  h.viewport().push_input(gfx::InputEvent::mouse_button(at, true));
  EXPECT_EQ(food, 1);  // on the press
  h.viewport().push_input(gfx::InputEvent::mouse_button(at, false));
  h.viewport().push_input(gfx::InputEvent::mouse_button(at, true, gfx::kMouseRight));
  h.viewport().push_input(gfx::InputEvent::mouse_button(at, false, gfx::kMouseRight));
  h.frames(1);
  EXPECT_EQ(food, 1);
  // Water has its own counter, and food staying at 1 shows that the two figures do not answer for
  // each other.
  ASSERT_TRUE(h.tap(label("WaterLabel")));
  EXPECT_EQ(water, 1);
  EXPECT_EQ(food, 1);
}

}  // namespace
}  // namespace tv::ui::test
