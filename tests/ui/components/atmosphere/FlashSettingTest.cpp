// The flash setting read from the menu settings file: its defaults, and that
// it is read once and followed when the file changes, never re-read per ask.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Files.h"
#include "ui/components/atmosphere/FlashSetting.h"
#include "ui/harness/TempUserDir.h"

namespace tv::ui {
namespace {

TEST(FlashSetting, FlashesAreOnUnlessTheFileSaysFalse) {
  struct Row {
    const char* content;  // nullptr: no file
    bool enabled;
  } rows[] = {
      {nullptr, true},
      {"", true},
      {"not json", true},
      {"[true]", true},
      {"{\"volume\": 0.5}", true},
      {"{\"flash_enabled\": true}", true},
      {"{\"flash_enabled\": false}", false},
      {"{\"flash_enabled\": 1}", false},
  };
  for (const Row& r : rows) {
    test::TempUserDir user;
    if (r.content != nullptr) {
      ASSERT_TRUE(files::write_text(FlashSetting::SETTINGS_PATH, r.content));
    }
    FlashSetting flash;
    EXPECT_EQ(flash.enabled(), r.enabled) << (r.content ? r.content : "(no file)");
  }
}

TEST(FlashSetting, ReadsOnceAndFollowsAWholeFileWrite) {
  test::TempUserDir user;
  ASSERT_TRUE(files::write_atomic(FlashSetting::SETTINGS_PATH, "{\"flash_enabled\": true, \"volume\": 1}"));
  FlashSetting flash;
  for (int i = 0; i < 50; ++i) EXPECT_TRUE(flash.enabled());
  EXPECT_EQ(flash.reads(), 1);
  // The settings popup writes the file anew; the next ask sees it.
  ASSERT_TRUE(files::write_atomic(FlashSetting::SETTINGS_PATH, "{\"flash_enabled\": false, \"volume\": 1}"));
  EXPECT_FALSE(flash.enabled());
  EXPECT_FALSE(flash.enabled());
  EXPECT_EQ(flash.reads(), 2);
  std::filesystem::remove(user.file("main_menu_settings.json"));
  EXPECT_TRUE(flash.enabled());
}

}  // namespace
}  // namespace tv::ui
