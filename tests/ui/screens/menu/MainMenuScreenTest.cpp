// The main menu as a player sees it: the buttons and what a tap sends, the
// platform status panel, the blocking of an overlay, the slideshow.

#include "ui/screens/menu/MainMenuScreen.h"

#include <gmock/gmock.h>

#include "engine/gfx/Button.h"
#include "ui/animation/MenuParticleField.h"
#include "ui/components/settings/SettingsPopup.h"
#include "ui/harness/ScreenHarness.h"

namespace tv::ui::test {
namespace {

using ::testing::Contains;
using ::testing::IsEmpty;

// Each test gets its own harness. The raw pointers that mount and button hand out are views into
// the harness's tree, so they may be used only while the menu stays mounted.
class MainMenuScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TV_REQUIRE_SCREEN(h);
    h.install_services();
  }
  // Hands the menu over to the harness and returns a plain pointer to it after one frame has run.
  // A test that has to act on the menu before it is mounted builds its own and passes it in.
  MainMenuScreen* mount(std::unique_ptr<MainMenuScreen> menu = std::make_unique<MainMenuScreen>()) {
    MainMenuScreen* m = h.mount(std::move(menu));
    h.frame();
    return m;
  }
  gfx::Button* button(MainMenuScreen* m, const char* name) {
    return m->get_node_as<gfx::Button>(std::string("ButtonStack/") + name);
  }
  ScreenHarness h;
};

TEST_F(MainMenuScreenTest, EachButtonOnlyAsksTheRouter) {
  MainMenuScreen* menu = mount();
  int start = 0, cont = 0, settings = 0, quit = 0;
  menu->signals_.start_requested.connect([&] { ++start; });
  menu->signals_.continue_requested.connect([&] { ++cont; });
  menu->signals_.settings_requested.connect([&] { ++settings; });
  menu->signals_.quit_requested.connect([&] { ++quit; });
  EXPECT_TRUE(h.tap_text("开始游戏"));
  EXPECT_TRUE(h.tap_text("继续游戏"));
  EXPECT_TRUE(h.tap_text("设置"));
  EXPECT_TRUE(h.tap_text("退出游戏"));
  // The sum catches a tap that sends nothing or sends twice. With start and quit each pinned at 1
  // below, continue and settings have to make up the other 2.
  EXPECT_EQ(start + cont + settings + quit, 4);
  EXPECT_EQ(start, 1);
  EXPECT_EQ(quit, 1);
  EXPECT_THAT(h.texts_outside_screen(), IsEmpty());
  EXPECT_THAT(h.overlapping_texts(), IsEmpty());
  h.screenshot("main_menu");
}

TEST_F(MainMenuScreenTest, ANotReadyPlatformDisablesStartOnly) {
  MainMenuScreen* menu = mount();
  menu->update_platform_status(Value{{"ready", false},
                                     {"message", "实名防沉迷校验暂时没有完成，请点击重试。"},
                                     {"requires_attention", true},
                                     {"privacy_button_visible", false},
                                     {"retry_button_visible", true}});
  h.frame();
  EXPECT_TRUE(button(menu, "StartButton")->disabled());
  EXPECT_LT(button(menu, "StartButton")->modulate().a, 1.f);
  EXPECT_FALSE(button(menu, "ContinueButton")->disabled());
  EXPECT_TRUE(h.find_text("实名防沉迷校验暂时没有完成，请点击重试。"));
  int retries = 0;
  menu->signals_.platform_retry_requested.connect([&] { ++retries; });
  EXPECT_TRUE(h.tap_text("重试"));
  EXPECT_EQ(retries, 1);
  // The status asks for attention, which by itself would offer consent, but it also sets
  // privacy_button_visible to false, and the explicit value wins.
  EXPECT_FALSE(h.find_text("□ 同意，打开查看协议内容"));
  // A message that asks for attention stays; a tap on the panel puts it away.
  h.advance(6.0);
  EXPECT_TRUE(h.find_text("实名防沉迷校验暂时没有完成，请点击重试。"));
  // The tap lands 4 pixels inside the corner of the message's own words, so it reaches the panel
  // there and not the retry button.
  h.tap_at(h.find_text("实名防沉迷校验暂时没有完成，请点击重试。")->global_rect().pos + gfx::Vec2{4, 4});
  EXPECT_FALSE(h.find_text("实名防沉迷校验暂时没有完成，请点击重试。"));
  EXPECT_THAT(h.texts_outside_screen(), IsEmpty());
}

// The first message comes at 0 s and the second at 3 s. At 6 s the first one's five seconds are
// over while the second's run until 8 s, so the text must still show; at 8.5 s it must be gone.
TEST_F(MainMenuScreenTest, APassingMessageHidesAfterFiveSecondsCountedFromTheNewest) {
  MainMenuScreen* menu = mount();
  menu->update_platform_status(Value{{"message", "TapTap 正在自动登录。"}});
  h.advance(3.0);
  menu->update_platform_status(Value{{"message", "TapTap 已登录。"}});
  h.advance(3.0);
  EXPECT_TRUE(h.find_text("TapTap 已登录。"));
  h.advance(2.5);
  EXPECT_FALSE(h.find_text("TapTap 已登录。"));
}

// Two statuses and a block all arrive before the menu is mounted. The mounted menu must show the
// second status alone and still hold the block.
TEST_F(MainMenuScreenTest, OnlyTheLastStatusBeforeReadinessIsApplied) {
  auto menu = std::make_unique<MainMenuScreen>();
  menu->update_platform_status(Value{{"message", "第一条"}, {"requires_attention", true}});
  menu->update_platform_status(Value{{"message", "第二条"}, {"requires_attention", true}, {"ready", false}});
  menu->set_modal_input_blocked(true);
  MainMenuScreen* m = mount(std::move(menu));
  EXPECT_FALSE(h.find_text("第一条"));
  EXPECT_TRUE(h.find_text("第二条"));
  // Blocked: nothing takes a tap, the settings stay shut; unblocked, Start still follows the platform.
  int starts = 0;
  // Despite its name, this counter counts continue requests.
  m->signals_.continue_requested.connect([&] { ++starts; });
  h.tap_text("继续游戏");
  EXPECT_EQ(starts, 0);
  m->open_settings_panel();
  h.frame();
  EXPECT_FALSE(h.find_text("背景音乐"));
  m->set_modal_input_blocked(false);
  // Lifting the block does not simply enable every button: the last status said ready is false, so
  // Start stays off while Continue comes back.
  EXPECT_TRUE(button(m, "StartButton")->disabled());
  EXPECT_FALSE(button(m, "ContinueButton")->disabled());
  h.tap_text("继续游戏");
  EXPECT_EQ(starts, 1);
  m->open_settings_panel();
  h.frame();
  EXPECT_TRUE(h.find_text("背景音乐"));
  EXPECT_THAT(h.texts_outside_screen(), IsEmpty());
  h.screenshot("main_menu_settings");
}

TEST_F(MainMenuScreenTest, TheSlideshowCrossesToTheNextPictureEveryEightSeconds) {
  MainMenuScreen* menu = mount();
  MenuParticleField* particles = menu->particle_field();
  ASSERT_NE(particles, nullptr);
  // Read from the field itself and not from POWER_AT_REST, so the check at 4.9 s holds whatever
  // power the field begins with.
  const float resting = particles->transition_power();
  h.advance(4.9);
  EXPECT_EQ(menu->background_index(), 0);
  EXPECT_EQ(particles->transition_power(), resting);
  // The particles flare over the first second of the change, then settle low.
  h.advance(1.2);
  // About 6.1 s in. The power was still at its starting value at 4.9 s, so the whole rise to 1 has
  // to fit between these two checks.
  EXPECT_FLOAT_EQ(particles->transition_power(), 1.f);
  h.advance(2.1);
  // About 8.2 s in, just past the first change; the next 8 s lead to 16.2 s and the third picture.
  EXPECT_EQ(menu->background_index(), 1);
  EXPECT_FLOAT_EQ(particles->transition_power(), MainMenuScreen::POWER_AT_REST);
  h.advance(8.0);
  EXPECT_EQ(menu->background_index(), 2);
  // A later setup changes nothing.
  menu->setup(Value{{"platform_ready", false}});
  // That setup said the platform is not ready, so a Start button that is still enabled shows the
  // call was ignored.
  EXPECT_FALSE(button(menu, "StartButton")->disabled());
}

}  // namespace
}  // namespace tv::ui::test
