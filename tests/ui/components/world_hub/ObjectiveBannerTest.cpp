// The objective banner: an objective view with its checklist and button, the
// three notices, and a press that reports copies.

#include <gmock/gmock.h>

#include "engine/gfx/Button.h"
#include "engine/gfx/Label.h"
#include "ui/components/world_hub/ObjectiveBanner.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui::test {
namespace {

// Drives one mounted ObjectiveBanner through its states: hidden at first, an active objective, the
// blocked, completed and advance notices, and hidden again. The fixture connects to cta_pressed
// before any of this and stores each press as one Value, so a test can compare route, action,
// focus and params together. The order inside the first test matters, because the notices are
// checked against the objective shown before them.
class ObjectiveBannerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TV_REQUIRE_SCREEN(h);
    banner = h.mount(std::make_unique<ObjectiveBanner>());
    banner->set_anchors_preset(gfx::LayoutPreset::TopWide);
    banner->cta_pressed.connect(banner, [this](const std::string& route, const std::string& action,
                                               const std::string& focus, const Value& params) {
      presses.push_back(Value{{"route", route}, {"action", action}, {"focus", focus}, {"params", params}});
    });
    h.frames(2);
  }
  ScreenHarness h;
  ObjectiveBanner* banner = nullptr;
  std::vector<Value> presses;
};

TEST_F(ObjectiveBannerTest, ShowsTheViewAndItsButtonReportsCopiesOfTheRoute) {
  EXPECT_FALSE(h.is_seen(banner));
  // The three checklist entries cover how a count is made. A completed entry without numbers reads
  // 1/1, 3 of 5 reads 3/5, and a target of 0 is raised to 1, giving 0/1. An entry's words come
  // from text or from name. The empty description is there to show the banner copes without one.
  banner->show_active_objective(
      Value{{"type_label", "当前主线"},
            {"title", "备足七日口粮"},
            {"description", ""},
            {"checklist", Value::array({Value{{"text", "拾柴"}, {"completed", true}},
                                        Value{{"name", "打水"}, {"current", 3}, {"target", 5}},
                                        Value{{"name", "晒薯"}, {"target", 0}}})},
            {"cta_text", "前往仓库"},
            {"target_route", "inventory"},
            {"action_id", "store"},
            {"params", {{"tab", "food"}}}});
  h.frames(2);
  EXPECT_TRUE(h.is_seen(banner));
  for (const char* text : {"当前主线", "备足七日口粮", "  拾柴", "1/1", "  打水", "3/5", "0/1", "前往仓库 →"})
    EXPECT_TRUE(h.find_text(text)) << text;
  auto colour = [this](const char* text) { return dynamic_cast<gfx::Label*>(h.find_text(text))->color(); };
  EXPECT_EQ(colour("1/1"), UIStyle::COLOR_LIFE_GREEN);
  EXPECT_EQ(colour("3/5"), UIStyle::COLOR_INK);
  ASSERT_TRUE(h.tap_text("前往仓库 →"));
  ASSERT_EQ(presses.size(), 1u);
  // The data gives no focus, and the signal then carries an empty one.
  EXPECT_EQ(
      presses[0],
      (Value{{"route", "inventory"}, {"action", "store"}, {"focus", ""}, {"params", {{"tab", "food"}}}}));

  // The notices keep the data and hide the button.
  banner->show_blocked(Value{{"body", "缺一担水"}});
  h.frames(2);
  EXPECT_TRUE(h.find_text("当务之急"));
  EXPECT_TRUE(h.find_text("还缺关键条件"));
  EXPECT_FALSE(h.find_text("前往仓库 →"));
  EXPECT_FALSE(h.find_text("3/5"));
  // The title still comes from the objective, not from the notice, so code that reads current_data
  // during a notice sees the last objective.
  EXPECT_EQ(get_string(banner->current_data(), "title"), "备足七日口粮");
  banner->show_completed(Value{{"title", "备足七日口粮"}});
  h.frames(2);
  EXPECT_TRUE(h.find_text("当前任务已达成，目标已实现。"));
  banner->hide_banner();
  h.frames(1);
  EXPECT_FALSE(h.is_seen(banner));
  // Shown from the hidden state, so this call has to bring the banner back by itself.
  banner->show_advance_available();
  h.frames(1);
  EXPECT_TRUE(h.find_text("剧情可以推进了"));
}

// An empty cta_text hides the button even though a route is given. With no type_label the banner
// writes 当前急务. The arrow is what the banner adds after a button's words, so looking for it finds a
// button whatever it says.
TEST_F(ObjectiveBannerTest, AnEmptyButtonTextShowsNoButton) {
  banner->show_active_objective(Value{{"title", "等候消息"}, {"cta_text", ""}, {"target_route", "market"}});
  h.frames(2);
  EXPECT_TRUE(h.find_text("当前急务"));
  EXPECT_FALSE(h.find_text(" →", true));
  EXPECT_TRUE(presses.empty());
}

}  // namespace
}  // namespace tv::ui::test
