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

class HubHomePopupsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TV_REQUIRE_SCREEN(h);
    h.install_services();
  }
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
    EXPECT_EQ(closed, confirm ? 0 : 1);
    EXPECT_EQ(h.find_text("次日 90/100（+60）"), nullptr);  // gone
  }
}

TEST_F(HubHomePopupsTest, EscapeClosesTheFamilyStatus) {
  int closed = 0;
  auto popup = std::make_unique<HubFamilyStatusPanel>();
  popup->setup(Value::object());
  popup->closed.connect([&] { ++closed; });
  h.mount(std::move(popup));
  h.frames(3);
  EXPECT_NE(h.find_text("zu（你） · 力竭"), nullptr);
  escape();
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(h.find_text("zu（你） · 力竭"), nullptr);
  EXPECT_EQ(HubFamilyStatusPanel::affection_marks(5), "◆ ◆ ◇ ◇ ◇");
}

}  // namespace
}  // namespace tv::ui
