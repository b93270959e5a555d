// The main menu on a 720 phone, met as a player meets it in the whole app: the
// dialog 开始游戏 opens (the three save slots) stands inside the screen, its
// words and its slots whole and clear of the screen's sides.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/harness/NarrowPhoneApp.h"
#include "ui/save/SaveSlotDialog.h"

namespace tv::ui::test {
namespace {

TEST(MainMenuNarrowTest, TheNewGameDialogStandsInsideTheScreen) {
  NarrowPhoneApp phone("new_game", 1);
  ScreenHarness& h = phone.h;
  TV_REQUIRE_SCREEN(h);
  ASSERT_NE(phone.open("main_menu"), nullptr);
  ASSERT_TRUE(h.tap_text("开始游戏"));
  h.frames(6);
  const gfx::Control* desc = h.find_text(SaveSlotDialog::BODY_NEW);
  ASSERT_NE(desc, nullptr) << "开始游戏 opened no slot dialog";
  EXPECT_TRUE(phone.cut_faults().empty()) << testing::PrintToString(phone.cut_faults());
  const float side = 32;  // the popups' least gap from the screen's sides
  for (const char* text : {SaveSlotDialog::BODY_NEW, "档案 1", "档案 3", "取消"}) {
    const gfx::Control* c = h.find_text(text);
    ASSERT_NE(c, nullptr) << text;
    EXPECT_TRUE(h.is_seen(c)) << text;
    const gfx::Rect2 r = c->global_rect();
    EXPECT_GE(r.pos.x, side - 0.5f) << text;
    EXPECT_LE(r.end().x, 720 - side + 0.5f) << text;
  }
  EXPECT_NE(h.screenshot("main_menu_new_game_narrow_phone"), "");
}

}  // namespace
}  // namespace tv::ui::test
