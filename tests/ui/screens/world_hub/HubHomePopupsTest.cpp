// The home layer's rest and family popups: confirming or leaving a rest, and
// Escape closing either one as its close button does.

#include "ui/screens/world_hub/HubHomePopups.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/gfx/InputEvent.h"
#include "ui/harness/ScreenHarness.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;

// Each test runs on a fresh fixture, so the harness and whatever is still mounted in it are not
// carried into the next test.
class HubHomePopupsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TV_REQUIRE_SCREEN(h);
    h.install_services();
  }
  // Sends the cancel action through the viewport instead of calling the popup, so the popup's own
  // input handling has to close it; the frames let that finish before a test looks again.
  void escape() {
    h.viewport().push_input(gfx::InputEvent::action_event(gfx::kActionCancel));
    h.frames(2);
  }
  ScreenHarness h;
};

TEST_F(HubHomePopupsTest, ARestIsConfirmedOnceOrLeftWithoutACommand) {
  for (const bool confirm : {true, false}) {
    SCOPED_TRACE(confirm);
    std::vector<Value> commands;
    int closed = 0;
    auto popup = std::make_unique<HubRestPanel>();
    popup->setup(Value{{"current_energy", 30}, {"next_energy", 90}});
    // Connected before mount() takes ownership, since `popup` is empty after the move. The
    // handlers hold references to this pass's locals, so the popup must not emit once the pass
    // ends.
    popup->rest_confirmed.connect([&](const Value& c) { commands.push_back(c); });
    popup->closed.connect([&] { ++closed; });
    h.mount(std::move(popup));
    h.frames(3);
    if (confirm)
      ASSERT_TRUE(h.tap_text("确认歇息"));
    else
      escape();
    h.frames(2);
    EXPECT_EQ(commands.size(), confirm ? 1u : 0u);
    if (confirm) {
      EXPECT_EQ(commands[0], HubRestPanel::rest_command());
    }
    // The two ways out exclude each other: a confirmed rest gives one command and no `closed`, an
    // escaped one gives `closed` once and no command.
    EXPECT_EQ(closed, confirm ? 0 : 1);
    // The line is built from the setup values: 90 is next_energy and +60 is 90 - 30.
    EXPECT_EQ(h.find_text("次日 90/100（+60）"), nullptr);  // gone
  }
}

// A locked rest says why, and a night that would take the last health says
// so, before the player confirms; an ordinary night shows neither.
TEST_F(HubHomePopupsTest, TheRestSaysWhyItIsLockedAndWhenTheNightWouldBeTheLast) {
  struct Row {
    const char* what;
    Value view;
    std::vector<std::string> seen, unseen;
  };
  const std::string reason = "先把院里的急事了结，再歇不迟。";
  const std::string fatal = "这一夜过后家人健康将归0，沈家这一梦就此断了。先补上水粮再歇。";
  const Row rows[] = {
      {"locked",
       Value{{"rest_locked", true}, {"rest_locked_reason", reason}},
       {"此刻还歇不下", reason},
       {"这一夜熬不过去"}},
      {"fatal",
       Value{{"fatal_night", true}, {"fatal_warning", fatal}},
       {"这一夜熬不过去", fatal},
       {"此刻还歇不下"}},
      {"ordinary",
       Value{{"rest_locked", false}, {"fatal_night", false}},
       {},
       {"此刻还歇不下", "这一夜熬不过去"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto popup = std::make_unique<HubRestPanel>();
    popup->setup(row.view);
    auto* shown = h.mount(std::move(popup));
    h.frames(3);
    for (const std::string& text : row.seen) EXPECT_NE(h.find_text(text), nullptr) << text;
    for (const std::string& text : row.unseen) EXPECT_EQ(h.find_text(text), nullptr) << text;
    EXPECT_THAT(h.texts_outside_screen(), ::testing::IsEmpty());
    // No row closes its popup, so it is taken out by hand; left in place, the locked row's
    // "此刻还歇不下" would still be found in the fatal row, which expects it unseen.
    shown->get_parent()->remove_child(shown);
    h.frames(1);
  }
}

TEST_F(HubHomePopupsTest, EscapeClosesTheFamilyStatus) {
  int closed = 0;
  auto popup = std::make_unique<HubFamilyStatusPanel>();
  popup->setup(Value::object());
  popup->closed.connect([&] { ++closed; });
  h.mount(std::move(popup));
  h.frames(3);
  // Even an empty view shows this line, so finding it and later missing it marks the panel as
  // open, then gone.
  EXPECT_NE(h.find_text("当家（你） · 力竭"), nullptr);
  escape();
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(h.find_text("当家（你） · 力竭"), nullptr);
  EXPECT_EQ(HubFamilyStatusPanel::affection_marks(5), "◆ ◆ ◇ ◇ ◇");
}

}  // namespace
}  // namespace tv::ui
