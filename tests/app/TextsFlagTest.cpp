// `tolvash --texts FILE`: the game binary lists what a player can read on the
// last frame of a route, one JSON object a line, for tests and for anyone
// checking a screen.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/Value.h"

namespace tv::test {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string out;
};

// The game binary with `args`, its standard output read back.
Outcome tolvash(const std::string& args) {
  const std::string cmd = std::string(TOLVASH_BINARY_DIR) + "/bin/tolvash " + args + " 2>/dev/null";
  Outcome run;
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return run;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) run.out.append(buf, n);
  const int raw = pclose(p);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

class TextsFlagTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // CTest runs each case in its own process at once: one folder per case,
    // or one case's set-up wipes the other's file.
    dir = fs::path(TOLVASH_BINARY_DIR) / "texts_flag_test" /
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir);
    fs::create_directories(dir / "user");
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(TextsFlagTest, TheMainMenuListsItsTextsOneJsonObjectALine) {
  const fs::path file = dir / "menu.jsonl";
  const Outcome run = tolvash("--offscreen --route main_menu --frames 5 --texts " + file.string() +
                              " --user-data " + (dir / "user").string());
  ASSERT_EQ(run.status, 0);
  const auto text = files::read_text(file.string());
  ASSERT_TRUE(text.has_value()) << "no file written";
  std::vector<Value> lines;
  size_t at = 0;
  while (at < text->size()) {
    const size_t end = text->find('\n', at);
    ASSERT_NE(end, std::string::npos);
    auto line = parse_json(text->substr(at, end - at));
    ASSERT_TRUE(line.has_value() && line->is_object()) << text->substr(at, end - at);
    lines.push_back(*line);
    at = end + 1;
  }
  bool title_seen = false;
  for (const Value& line : lines) {
    ASSERT_EQ(line.size(), 3u) << line.dump();
    ASSERT_TRUE(line["text"].is_string() && line["clipped"].is_boolean()) << line.dump();
    const Value& rect = line["rect"];
    ASSERT_TRUE(rect.is_array() && rect.size() == 4) << line.dump();
    if (line["text"] == "归烬原") {  // the menu's title
      title_seen = true;
      EXPECT_FALSE(line["clipped"].get<bool>());
      // Design pixels: inside the 1080 × 1920 page.
      EXPECT_GE(rect[0].get<int>(), 0);
      EXPECT_LE(rect[0].get<int>() + rect[2].get<int>(), 1080);
      EXPECT_LE(rect[1].get<int>() + rect[3].get<int>(), 1920);
    }
  }
  EXPECT_TRUE(title_seen) << *text;
}

TEST_F(TextsFlagTest, HelpNamesTheFlagAndAMissingFileIsAUsageError) {
  const Outcome help = tolvash("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, ::testing::HasSubstr("--texts FILE"));
  EXPECT_EQ(tolvash("--offscreen --texts").status, 2);
  // A file that cannot be written fails the run instead of passing in silence.
  EXPECT_EQ(tolvash("--offscreen --frames 2 --texts " + (dir / "no_such_folder" / "t.jsonl").string() +
                    " --user-data " + (dir / "user").string())
                .status,
            1);
}

}  // namespace
}  // namespace tv::test
