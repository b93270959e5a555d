// The packaged first-session guide and the screens' intros against what the
// player sees when they come: a hint or an intro that quotes a button quotes
// the words on that button, and a step that can come at any hour claims no hour.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/gfx/Button.h"
#include "ui/guide/GuideDirector.h"
#include "ui/guide/SystemGuideManager.h"
#include "ui/guide_targets/GuideTargetRegistry.h"
#include "ui/harness/GameScreenFixture.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/routing/GuideWidgetHooks.h"
#include "ui/routing/RoutedScreen.h"
#include "ui/screens/farm/FarmScreen.h"

namespace tv::ui {
namespace {

Value packaged_steps() {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  const auto text = files::read_text(GuideDirector::DEFAULT_GUIDE_PATH);
  const auto parsed = text ? parse_json(*text) : std::nullopt;
  return parsed ? get_value(*parsed, "steps") : Value::array();
}

// The words between 「 and 」 of a hint ("" without them).
std::string quoted(const std::string& hint) {
  const size_t open = hint.find("「"), close = hint.find("」");
  if (open == std::string::npos || close == std::string::npos || close < open) return "";
  return hint.substr(open + std::string("「").size(), close - open - std::string("「").size());
}

// Every quoted name of a text, in order.
std::vector<std::string> all_quoted(std::string text) {
  std::vector<std::string> out;
  for (std::string q = (quoted)(text); !q.empty(); q = (quoted)(text)) {
    out.push_back(q);
    text = text.substr(text.find("」") + std::string("」").size());
  }
  return out;
}

const Value& step_on(const Value& steps, const std::string& target) {
  for (const Value& s : steps)
    if (get_string(s, "target_id") == target) return s;
  static const Value none = Value::object();
  return none;
}

// The field's steps name the tool buttons as the field draws them.
TEST(GuideContentTest, AFieldStepsHintQuotesTheButtonItPointsAt) {
  install_guide_widget_hooks();
  test::ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  h.install_services();
  auto hub = test::stocked_game(Value{{"sweet_potato_slips", 2}});
  auto* screen = h.mount(std::make_unique<FarmScreen>());
  screen->set_game_data_center(hub.get());
  screen->setup(Value::object());
  h.frames(3);
  const Value steps = packaged_steps();
  for (const char* target : {"tool_till", "tool_plant_sweet_potato"}) {
    SCOPED_TRACE(target);
    const Value& step = step_on(steps, target);
    ASSERT_FALSE(step.empty()) << "the guide has a step on it";
    const std::string named = quoted(get_string(step, "target_hint"));
    ASSERT_FALSE(named.empty());
    // Where the plot does not take the tool yet (the bed is still to till), a later state shows it.
    if (GuideTargetRegistry::widgets().get_target(target) == nullptr) {
      hub->dispatch(Value{{"type", "farm.apply_tool"}, {"tool_id", "till"}});
      screen->setup(Value::object());
      h.frames(3);
    }
    const auto* button = dynamic_cast<gfx::Control*>(GuideTargetRegistry::widgets().get_target(target));
    ASSERT_NE(button, nullptr);
    EXPECT_NE(h.find_text(named), nullptr)
        << "the hint names 「" << named << "」, which the field does not show";
    bool on_the_button = false;
    for (const std::string& t : h.visible_texts()) on_the_button = on_the_button || t == named;
    EXPECT_TRUE(on_the_button);
  }
}

// The field's intro names its tools as their buttons read: "翻土" and "下苗" are no button's words.
TEST(GuideContentTest, TheFieldsIntroQuotesTheButtonsItNames) {
  test::ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  h.install_services();
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  const auto text = files::read_text(SystemGuideManager::CONFIG_PATH);
  const auto parsed = text ? parse_json(*text) : std::nullopt;
  ASSERT_TRUE(parsed.has_value());
  const std::vector<std::string> named =
      all_quoted(get_string(dict_ref(dict_ref(*parsed, "guides"), "farm_field"), "intro"));
  ASSERT_FALSE(named.empty()) << "the intro quotes the tools it names";
  auto hub = test::stocked_game(Value{{"sweet_potato_slips", 2}});
  auto* screen = h.mount(std::make_unique<FarmScreen>());
  screen->set_game_data_center(hub.get());
  screen->setup(Value::object());
  h.frames(3);
  // What the bare bed shows, then the tilled bed (its sowing).
  std::set<std::string> shown;
  for (const std::string& t : h.visible_texts()) shown.insert(t);
  hub->dispatch(Value{{"type", "farm.apply_tool"}, {"tool_id", "till"}});
  screen->setup(Value::object());
  h.frames(3);
  for (const std::string& t : h.visible_texts()) shown.insert(t);
  for (const std::string& name : named)
    EXPECT_TRUE(shown.count(name)) << "the intro names 「" << name << "」";
}

// A step shown whatever the hour (one that waits for the next day) says
// nothing of the sky: "天也黑了" read at 午后 is plainly wrong.
TEST(GuideContentTest, AStepThatComesAtAnyHourClaimsNoHour) {
  for (const Value& step : packaged_steps()) {
    if (get_string(dict_ref(step, "wait"), "type") != "day_reached") continue;
    SCOPED_TRACE(get_string(step, "title"));
    for (const char* hour : {"天黑", "天也黑", "入夜", "夜深", "天亮了", "日头正"})
      EXPECT_THAT(get_string(step, "body"), ::testing::Not(::testing::HasSubstr(hour)));
  }
}

}  // namespace
}  // namespace tv::ui
