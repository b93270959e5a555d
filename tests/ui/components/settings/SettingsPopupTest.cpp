// The settings popup: what it reads from the settings file, what it applies at
// once, and what it writes back.

#include "ui/components/settings/SettingsPopup.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "engine/gfx/CheckButton.h"
#include "engine/gfx/HSlider.h"
#include "ui/audio/AudioManagerClass.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/settings/FontScaleServiceNode.h"

namespace tv::ui::test {
namespace {

class SettingsPopupTest : public ::testing::Test {
 protected:
  void SetUp() override { TV_REQUIRE_SCREEN(h); }
  // The stream is a temporary, so it is flushed and closed before the function returns and the
  // popup can read the whole text.
  void write_file(const std::string& text) {
    std::ofstream(h.user_dir().file("main_menu_settings.json")) << text;
  }
  // A missing or broken file gives a null value instead of stopping the test.
  Value read_file() const {
    std::ifstream in(h.user_dir().file("main_menu_settings.json"));
    std::string text((std::istreambuf_iterator<char>(in)), {});
    return parse_json(text).value_or(Value());
  }
  // Services are installed before the popup is mounted. A test that needs a settings file writes
  // it before calling this, because the popup takes its values from there.
  SettingsPopup* open() {
    h.install_services();
    SettingsPopup* p = h.mount(std::make_unique<SettingsPopup>());
    p->open();
    h.frame();
    return p;
  }
  ScreenHarness h;
};

TEST_F(SettingsPopupTest, TheFileIsReadByItsRules) {
  struct Row {
    const char* name;
    const char* file;
    bool music;
    double volume;
    const char* font;
  } rows[] = {
      {"no file", nullptr, true, 0.85, "medium"},
      {"broken", "{not json", true, 0.85, "medium"},
      {"not an object", "[1, 2]", true, 0.85, "medium"},
      {"loud and large", R"({"volume": 3, "font_size": "  LARGE ", "music_enabled": false})", false, 1.0,
       "large"},
      {"unknown size", R"({"volume": -1, "font_size": "huge"})", true, 0.0, "medium"},
  };
  for (const Row& r : rows) {
    // Clears what the row before wrote. Removing a file that does not exist is no error, so the
    // first row passes too.
    std::filesystem::remove(h.user_dir().file("main_menu_settings.json"));
    if (r.file != nullptr) write_file(r.file);
    const Value s = SettingsPopup::read_settings();
    EXPECT_EQ(get_bool(s, "music_enabled"), r.music) << r.name;
    EXPECT_DOUBLE_EQ(get_float(s, "volume"), r.volume) << r.name;
    EXPECT_EQ(get_string(s, "font_size"), r.font) << r.name;
    // No row names this key, so it has to come out as its default, true.
    EXPECT_TRUE(get_bool(s, "flash_enabled")) << r.name;
  }
}

TEST_F(SettingsPopupTest, AudioChangesApplyAtOnceAndEverythingIsStoredOnClose) {
  // The popup does not know future_key, which must survive the rewrite on close.
  write_file(R"({"music_enabled": true, "volume": 0.5, "future_key": "kept"})");
  SettingsPopup* popup = open();
  EXPECT_TRUE(h.find_text("背景音乐"));
  EXPECT_DOUBLE_EQ(popup->volume_slider()->value(), 0.5);
  ASSERT_TRUE(h.tap_text("背景音乐"));
  EXPECT_FALSE(h.audio()->is_music_enabled());
  ASSERT_TRUE(h.tap_text("闪电与闪屏"));
  // Music is off now but not yet in the file.
  EXPECT_TRUE(get_bool(read_file(), "music_enabled"));
  int closed = 0;
  popup->closed.connect([&] { ++closed; });
  ASSERT_TRUE(h.tap_text("关闭"));
  // No frame runs after the tap, so both the signal and the file must be done by the time it
  // returns.
  EXPECT_EQ(closed, 1);
  const Value stored = read_file();
  EXPECT_FALSE(get_bool(stored, "music_enabled"));
  EXPECT_FALSE(get_bool(stored, "flash_enabled"));
  EXPECT_EQ(get_string(stored, "future_key"), "kept");
  // Written whole through a temporary file: nothing is left beside it.
  for (const auto& entry : std::filesystem::directory_iterator(h.user_dir().path()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST_F(SettingsPopupTest, AFontSizeIsStoredAtOnce) {
  open();
  ASSERT_TRUE(h.tap_text("大"));
  EXPECT_EQ(h.font_scale()->get_preset(), "large");
  // Unlike the switches, the font size reaches the file while the popup is still open.
  EXPECT_EQ(get_string(read_file(), "font_size"), "large");
}

}  // namespace
}  // namespace tv::ui::test
