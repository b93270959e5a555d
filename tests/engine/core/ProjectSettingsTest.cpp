/*
 * Checks the settings store with the packaged file, after run-time changes and with a missing or
 * unusable file, then the debug-build and headless flags. The store is process-wide state behind
 * free functions, so whatever one test changes is visible to the next. The fixture therefore
 * points the resource root at the test data and calls reset(), which drops run-time changes and
 * goes back to the file. Any change of the root has to be followed by reset() to take effect.
 */
#include "engine/core/ProjectSettings.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Files.h"
#include "engine/core/Log.h"

namespace tv::project_settings {
namespace {

// Reads the packaged file of the repo; every test leaves the store as the next
// one expects: packaged values, no run-time changes.
class ProjectSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_res_ = files::res_root();
    files::set_res_root(TOLVASH_TEST_RES_DIR);
    // Has to come after the root is switched, so that values come from the test directory and not
    // from what was loaded before.
    reset();
  }
  // Runs after a failed ASSERT too, so a temporary root set inside a test does not reach the next
  // one.
  void TearDown() override {
    files::set_res_root(old_res_);
    reset();
  }
  std::string old_res_;
};

TEST_F(ProjectSettingsTest, PackagedDefaultsHoldTheKeysTheGameReads) {
  EXPECT_TRUE(has("quorvel/save/async_enabled"));
  // The default is the opposite of the expected value: a missing key fails here instead of passing
  // by fallback.
  EXPECT_TRUE(get_bool("quorvel/save/async_enabled", false));
  EXPECT_TRUE(get_bool("application/run/enable_newbie_guide_auto_start", false));
  EXPECT_EQ(get_string("application/config/name"), "Back to Tolvash");
  Value width = get("display/window/size/viewport_width");
  EXPECT_TRUE(width.is_number_integer()) << "a size stays an integer";
  EXPECT_EQ(get_int("display/window/size/viewport_width"), 1080);
  EXPECT_EQ(get_int("display/window/size/viewport_height"), 1920);
}

TEST_F(ProjectSettingsTest, RunTimeChangesAndReset) {
  set("quorvel/save/async_enabled", false);
  EXPECT_FALSE(get_bool("quorvel/save/async_enabled", true));

  // Erasing hides a key that the packaged file defines, so reads fall to the caller's default
  // until reset() brings it back.
  erase("application/run/enable_newbie_guide_auto_start");
  EXPECT_FALSE(has("application/run/enable_newbie_guide_auto_start"));
  EXPECT_EQ(get("application/run/enable_newbie_guide_auto_start", "absent"), Value("absent"));

  set("test/new_key", 7);
  EXPECT_TRUE(has("test/new_key"));
  set("test/null_key", nullptr);
  EXPECT_TRUE(has("test/null_key")) << "null is a value, erase removes";

  // Typed reads of a value of another type give the default.
  struct Case {
    // Expected results of reading one key as bool, integer and string with the defaults true, -1
    // and "dflt". The integer 7 comes back only from get_int(); the string read gives "dflt", not
    // "7".
    const char* name;
    bool b;
    int64_t i;
    std::string s;
  } cases[] = {
      {"test/new_key", true, 7, "dflt"},
      {"application/config/name", true, -1, "Back to Tolvash"},
      {"missing/key", true, -1, "dflt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(get_bool(c.name, true), c.b) << c.name;
    EXPECT_EQ(get_int(c.name, -1), c.i) << c.name;
    EXPECT_EQ(get_string(c.name, "dflt"), c.s) << c.name;
  }

  reset();
  EXPECT_TRUE(get_bool("quorvel/save/async_enabled", false));
  EXPECT_TRUE(has("application/run/enable_newbie_guide_auto_start"));
  EXPECT_FALSE(has("test/new_key"));
}

TEST_F(ProjectSettingsTest, MissingOrBrokenFileGivesNoSettingsAndOneError) {
  // mkdtemp() fills in the X characters in place, so this must be a writable array, copied to a
  // string only after the call.
  char tmpl[] = "/tmp/tolvash-settings-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  files::set_res_root(dir);

  struct Case {
    const char* name;
    // nullopt leaves the file out; otherwise this is its text. "[1, 2]" is valid JSON but is
    // refused because the top level is no object.
    std::optional<std::string> file;
    std::string error;
  } cases[] = {
      {"missing", std::nullopt, "ProjectSettings: missing res://project_settings.json"},
      {"malformed", std::string("{\"a\": tru"), "ProjectSettings: invalid JSON res://project_settings.json"},
      {"not an object", std::string("[1, 2]"), "ProjectSettings: invalid JSON res://project_settings.json"},
  };
  for (const auto& c : cases) {
    files::remove_file(dir + "/project_settings.json");
    if (c.file) {
      ASSERT_TRUE(files::write_text(dir + "/project_settings.json", *c.file));
    }
    std::vector<std::pair<log::Level, std::string>> lines;
    // Installed before reset(), so the error is caught whether the load happens there or at the
    // first read.
    auto old_sink =
        log::set_sink([&](log::Level level, const std::string& text) { lines.emplace_back(level, text); });
    reset();
    EXPECT_FALSE(has("quorvel/save/async_enabled")) << c.name;
    EXPECT_TRUE(get_bool("quorvel/save/async_enabled", true)) << c.name;
    set("a/b", 1);
    EXPECT_EQ(get_int("a/b"), 1) << c.name << ": still usable";
    // Restored before the ASSERT below, which may leave the test: the sink's lambda refers to
    // lines, which dies with this iteration.
    log::set_sink(old_sink);
    ASSERT_EQ(lines.size(), 1u) << c.name << ": read once, reported once";
    EXPECT_EQ(lines[0].first, log::Level::Error);
    EXPECT_EQ(lines[0].second, c.error);
  }
  ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
}

TEST(ProjectFlags, DebugBuildAndHeadless) {
#ifdef NDEBUG
  EXPECT_FALSE(is_debug_build());
#else
  EXPECT_TRUE(is_debug_build());
#endif
  const bool old = is_headless();
  set_headless(true);
  EXPECT_TRUE(is_headless());
  set_headless(false);
  EXPECT_FALSE(is_headless());
  set_headless(old);
}

}  // namespace
}  // namespace tv::project_settings
