// The hub's rest popup on a real game: a rest the home bar locks says why and
// cannot be confirmed (a tap on its confirm sends nothing and leaves the popup
// open); once the bar offers the rest, the same tap sends it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "engine/gfx/Button.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/harness/GameScreenFixture.h"
#include "ui/routing/RoutedScreen.h"
#include "ui/screens/world_hub/WorldHubScreen.h"

namespace tv::ui {
namespace {

using ::testing::Contains;
using ::testing::Not;

class HubRestPopupLockTest : public test::GameScreenFixture {
 protected:
  void TearDown() override {
    if (screen != nullptr) screen->queue_free();
    if (h.ok()) h.frames(2);
  }
  void open_hub() {
    screen = open<WorldHubScreen>(Value{{"layer", "home"}});
    h.frames(3);
  }
  gfx::Button* confirm_button() {
    return dynamic_cast<gfx::Button*>(h.tree().root()->find_child("ConfirmButton", true));
  }

  WorldHubScreen* screen = nullptr;
};

TEST_F(HubRestPopupLockTest, ALockedRestCannotBeConfirmedAndAnOpenOneIsSent) {
  const Value rest = Value{{"type", "survival.execute_action"}, {"action_id", "rest_conserve"}};
  struct Row {
    const char* name;
    bool story_read;  // the waking story read: the bar offers the rest
  };
  for (const Row& row : {Row{"the waking story unread", false}, Row{"the waking story read", true}}) {
    SCOPED_TRACE(row.name);
    start_game(Value::object());
    if (row.story_read) hub->dispatch(Value{{"type", "mainline.consume_story"}});
    sent.clear();
    const int64_t day = get_int(hub->state(), "day");
    // What the hub itself says of the rest, before any screen asks.
    const Value preview = hub->preview(rest);
    ASSERT_EQ(get_bool(preview, "available"), row.story_read) << preview;
    open_hub();
    screen->execute_action(Value{{"id", "rest"}});
    h.frames(3);
    gfx::Button* confirm = confirm_button();
    ASSERT_NE(confirm, nullptr);
    if (!row.story_read) {
      EXPECT_THAT(h.visible_texts(), Contains("此刻还歇不下"));
      EXPECT_THAT(h.visible_texts(), Contains(get_string(preview, "body")));
    } else {
      EXPECT_THAT(h.visible_texts(), Not(Contains("此刻还歇不下")));
    }
    EXPECT_EQ(confirm->disabled(), !row.story_read);
    ASSERT_TRUE(h.tap(confirm));
    h.frames(3);
    if (row.story_read) {
      ASSERT_EQ(count("survival.execute_action"), 1);
      EXPECT_EQ(get_string(sent.front(), "action_id"), "rest_conserve");
      EXPECT_EQ(get_int(hub->state(), "day"), day + 1);
    } else {
      EXPECT_TRUE(sent.empty()) << sent.size();
      EXPECT_EQ(get_int(hub->state(), "day"), day);
      EXPECT_TRUE(screen->modal_open());  // the popup stays, still saying why
      EXPECT_THAT(h.visible_texts(), Contains("此刻还歇不下"));
    }
    screen->queue_free();
    screen = nullptr;
    h.frames(2);
  }
}

}  // namespace
}  // namespace tv::ui
