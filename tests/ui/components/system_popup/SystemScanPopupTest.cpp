// The system scan popup: it opens by itself with its defaults, waits for the
// confirm however long it takes, and says `dismissed` once before it goes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/gfx/Button.h"
#include "engine/gfx/Label.h"
#include "ui/components/system_popup/SystemScanPopup.h"
#include "ui/components/xinhuo/CinematicSounds.h"
#include "ui/harness/ScreenHarness.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;
using ::testing::Contains;
using ::testing::IsEmpty;

class SystemScanPopupTest : public ::testing::Test {
 protected:
  SystemScanPopup* open(const std::string& title, const std::string& body, const std::string& confirm = "") {
    h.install_services(sounds.out);
    auto p = std::make_unique<SystemScanPopup>();
    p->title_text = title;
    p->body_text = body;
    p->confirm_text = confirm;
    p->dismissed.connect([this] { ++dismissed; });
    p->cinematic_finished.connect([this] { ++finished; });
    return h.mount(std::move(p));
  }

  test::CinematicSounds sounds;
  ScreenHarness h;
  int dismissed = 0, finished = 0;
};

TEST_F(SystemScanPopupTest, AnEmptyTitleAndConfirmTakeTheDefaultsAndAnEmptyBodyStaysEmpty) {
  TV_REQUIRE_SCREEN(h);
  SystemScanPopup* p = open("", "");
  EXPECT_TRUE(p->is_playing());
  h.advance(1.3);  // fast mode: the button is up by about 1.1 s
  const auto texts = h.visible_texts();
  EXPECT_THAT(texts, Contains("薪火系统"));
  EXPECT_THAT(texts, Contains("我知道了"));
  EXPECT_EQ(texts.size(), 2u);
  EXPECT_THAT(h.texts_outside_screen(), IsEmpty());
}

// A long intro reads whole on every phone: no line runs past the screen's sides.
TEST(SystemScanPopupPhoneTest, ALongIntroStaysOnEveryPhone) {
  const gfx::Size2i phones[] = {ScreenHarness::PORTRAIT, ScreenHarness::PHONE_SMALL,
                                ScreenHarness::PHONE_LONG};
  for (const gfx::Size2i phone : phones) {
    SCOPED_TRACE(phone.w);
    test::CinematicSounds sounds;
    ScreenHarness h(phone);
    TV_REQUIRE_SCREEN(h);
    h.install_services(sounds.out);
    auto p = std::make_unique<SystemScanPopup>();
    p->title_text = "薪火系统 · 家宅";
    p->body_text =
        "这里是一家人过日子的地方。上面看粮水与体力，中间点屋里的物件，下面是主线急务和今日的安排。";
    p->confirm_text = "开始引导";
    h.mount(std::move(p));
    h.advance(3.0);
    EXPECT_THAT(h.visible_texts(), Contains("开始引导"));
    EXPECT_THAT(h.texts_outside_screen(), IsEmpty());
  }
}

TEST_F(SystemScanPopupTest, ItNeverClosesByItselfAndConfirmingFreesItOnce) {
  TV_REQUIRE_SCREEN(h);
  open("田地", "在这里翻地、播种、浇水与收成。", "开始引导");
  h.frames(60, 0.5);  // thirty seconds untouched
  EXPECT_EQ(dismissed, 0);
  EXPECT_NE(h.find("SystemScanPopup"), nullptr);
  EXPECT_NE(h.screenshot("kit_system_scan_popup"), "");
  ASSERT_TRUE(h.tap_text("开始引导"));
  h.advance(0.5);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(dismissed, 1);
  EXPECT_EQ(h.find("SystemScanPopup"), nullptr);
  EXPECT_EQ(sounds.played("interact/stamp_seal.ogg"), 1);
}

TEST_F(SystemScanPopupTest, CloseDuringTheOpeningConfirmsAndASecondCloseDoesNothing) {
  TV_REQUIRE_SCREEN(h);
  SystemScanPopup* p = open("库房", "看看家里还剩什么。");
  h.advance(0.2);
  p->play_open("库房", "新的话，接着写。");  // an opening under way carries on with the new texts
  EXPECT_NE(h.find_text("新的话，接着写。", true), nullptr);
  p->close();
  h.frames(2);
  p->close();  // during the closing fade
  h.advance(0.6);
  EXPECT_EQ(dismissed, 1);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(sounds.played("interact/stamp_seal.ogg"), 1);
}

}  // namespace
}  // namespace tv::ui
