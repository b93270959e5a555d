// `tolvash --viewport WxH`: the game laid out as a phone of that size. The
// picture is the phone's, and the pages follow its width, not a 1080 page
// shrunk into it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/core/Files.h"
#include "engine/core/Value.h"
#include "engine/gfx/Image.h"

namespace tv::test {
namespace {

namespace fs = std::filesystem;

// The game binary's exit status with `args`; its standard output in `out` when given.
int tolvash(const std::string& args, std::string* out = nullptr) {
  // The string goes through the shell, so callers must quote an argument that holds spaces.
  // Standard error is dropped.
  const std::string cmd = std::string(TOLVASH_BINARY_DIR) + "/bin/tolvash " + args + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  // -1 matches none of the statuses the tests expect, so a failed start cannot pass for a result.
  if (p == nullptr) return -1;
  char buf[4096];
  // The pipe is read to its end even when nobody wants the text; a child with much output would
  // otherwise block or be cut off.
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;)
    if (out != nullptr) out->append(buf, n);
  const int raw = pclose(p);
  // A run ended by a signal has no exit status and counts as -1.
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// Each case works in a folder named after itself, so cases run at the same time do not wipe each
// other's files. It is cleared first, in case an earlier run was cut off before its TearDown.
class ViewportFlagTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::path(TOLVASH_BINARY_DIR) / "viewport_flag_test" /
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir);
    fs::create_directories(dir / "user");
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(ViewportFlagTest, TheMenuIsLaidOutOnThePhonesOwnPage) {
  struct Case {
    const char* size;
    int w, h;
  };
  // One run per size writes both the picture and the text list, so both describe the same layout.
  for (const Case c : {Case{"720x1280", 720, 1280}, Case{"1080x2400", 1080, 2400}}) {
    const fs::path shot = dir / (std::string(c.size) + ".png");
    const fs::path texts = dir / (std::string(c.size) + ".jsonl");
    ASSERT_EQ(tolvash(std::string("--offscreen --viewport ") + c.size + " --route main_menu --frames 5" +
                      " --screenshot " + shot.string() + " --texts " + texts.string() + " --user-data " +
                      (dir / "user").string()),
              0)
        << c.size;
    const auto picture = gfx::Image::load(shot.string());
    ASSERT_TRUE(picture.has_value()) << c.size;
    EXPECT_EQ(picture->width(), c.w) << c.size;
    EXPECT_EQ(picture->height(), c.h) << c.size;
    const auto lines = files::read_text(texts.string());
    ASSERT_TRUE(lines.has_value()) << c.size;
    bool start_seen = false;
    size_t at = 0;
    while (at < lines->size()) {
      const size_t end = lines->find('\n', at);
      // On a last line without a newline `end` is npos; substr then stops at the end of the text,
      // and the next line ends the loop.
      const auto line = parse_json(lines->substr(at, end - at));
      at = end == std::string::npos ? lines->size() : end + 1;
      ASSERT_TRUE(line.has_value() && line->is_object());
      const Value& rect = (*line)["rect"];
      // Right edge is x plus width: on the 720 page a text at 600 may be at most 120 wide. A page
      // laid out for 1080 would run past it.
      EXPECT_LE(rect[0].get<int>() + rect[2].get<int>(), c.w) << c.size << ": " << line->dump();
      EXPECT_LE(rect[1].get<int>() + rect[3].get<int>(), c.h) << c.size << ": " << line->dump();
      // Without this check an empty list would pass, since the loop would test nothing.
      if ((*line)["text"] == "开始游戏") start_seen = true;
    }
    EXPECT_TRUE(start_seen) << c.size << ": " << *lines;
  }
}

TEST_F(ViewportFlagTest, HelpNamesItAndAMalformedSizeIsAUsageError) {
  std::string help;
  EXPECT_EQ(tolvash("--help", &help), 0);
  EXPECT_THAT(help, ::testing::HasSubstr("--viewport WxH"));
  // The rows lack a height or a width, have a third part, are too small, hold a space or a sign,
  // or are too large. The single quotes below keep "720 x1280" one argument.
  for (const char* bad :
       {"720", "720x", "x1280", "720x1280x3", "10x10", "720 x1280", "-720x1280", "99999x1280"})
    EXPECT_EQ(tolvash(std::string("--offscreen --frames 1 --viewport '") + bad + "' --user-data " +
                      (dir / "user").string()),
              2)
        << bad;
}

}  // namespace
}  // namespace tv::test
