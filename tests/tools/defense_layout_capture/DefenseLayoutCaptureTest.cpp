// The defence layout capture run as a developer runs it, in a fresh working
// folder: both pictures at their sizes with a used rectangle that is not
// empty, a log that names no member the content lacks, and a non-zero exit
// when the pictures cannot be written.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace {

const std::string TOOL = std::string(TOLVASH_BINARY_DIR) + "/bin/defense_layout_capture";

struct ToolRun {
  int status = -1;
  std::string out;
};

// Standard output only, or with the log lines after it when `with_log`.
ToolRun run_in(const std::string& dir, bool with_log = false) {
  ToolRun r;
  const std::string cmd = "cd '" + dir + "' && '" + TOOL + "' " + (with_log ? "2>&1" : "2>/dev/null");
  FILE* pipe = popen(cmd.c_str(), "r");
  if (pipe == nullptr) return r;
  std::array<char, 512> buf{};
  while (fgets(buf.data(), int(buf.size()), pipe) != nullptr) r.out += buf.data();
  const int raw = pclose(pipe);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

// A fresh working folder, removed with the holder.
struct TempDir {
  std::string path;
  TempDir() {
    char name[] = "/tmp/defense_capture_XXXXXX";
    if (const char* made = mkdtemp(name)) path = made;
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
};

// Width and height from a PNG's header, {0, 0} when it is none.
std::pair<int, int> png_size(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::array<unsigned char, 24> h{};
  if (!f.read(reinterpret_cast<char*>(h.data()), h.size())) return {0, 0};
  if (h[1] != 'P' || h[2] != 'N' || h[3] != 'G') return {0, 0};
  auto be = [&](int at) { return (h[at] << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3]; };
  return {be(16), be(20)};
}

TEST(DefenseLayoutCaptureTest, WritesBothPicturesAtTheirSizes) {
  if (access(TOOL.c_str(), X_OK) != 0) GTEST_SKIP() << "the capture tool is not built";
  const TempDir temp;
  const std::string& dir = temp.path;
  ASSERT_FALSE(dir.empty());
  const ToolRun r = run_in(dir);
  if (r.status == 2) GTEST_SKIP() << "no offscreen window";
  ASSERT_EQ(r.status, 0) << r.out;
  struct Row {
    const char* tag;
    const char* file;
    int w, h;
  };
  for (const Row& row : {Row{"DEFENSE_CAPTURE", "defense_layout_1080x2400.png", 1080, 2400},
                         Row{"DEFENSE_CAPTURE_NARROW", "defense_layout_720x1280.png", 720, 1280}}) {
    SCOPED_TRACE(row.tag);
    const std::regex line(std::string("(^|\n)") + row.tag +
                          " size=(\\d+)x(\\d+) nonblank=\\((\\d+),(\\d+),(\\d+),(\\d+)\\)");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m, line)) << r.out;
    EXPECT_EQ(std::stoi(m[2]), row.w);
    EXPECT_EQ(std::stoi(m[3]), row.h);
    EXPECT_GT(std::stoi(m[6]), 0);
    EXPECT_GT(std::stoi(m[7]), 0);
    EXPECT_EQ(png_size(dir + "/reports/e2e/defense_layout/" + row.file), std::make_pair(row.w, row.h));
  }
}

// The seeded household is made of members the packaged content has: the name
// filter stops no id on its way to the defence screen.
TEST(DefenseLayoutCaptureTest, TheSeededMembersAreOnesTheContentHas) {
  if (access(TOOL.c_str(), X_OK) != 0) GTEST_SKIP() << "the capture tool is not built";
  const TempDir temp;
  ASSERT_FALSE(temp.path.empty());
  const ToolRun r = run_in(temp.path, true);
  if (r.status == 2) GTEST_SKIP() << "no offscreen window";
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("已拦截内部 ID"), std::string::npos) << r.out;
}

TEST(DefenseLayoutCaptureTest, APictureThatCannotBeWrittenFailsTheRun) {
  if (access(TOOL.c_str(), X_OK) != 0) GTEST_SKIP() << "the capture tool is not built";
  const TempDir temp;
  const std::string& dir = temp.path;
  ASSERT_FALSE(dir.empty());
  // A file where the report folder should go: nothing can be written under it.
  std::ofstream(dir + "/reports") << "not a folder";
  const ToolRun r = run_in(dir);
  if (r.status == 2) GTEST_SKIP() << "no offscreen window";
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("DEFENSE_CAPTURE size=1080x2400 nonblank=none"), std::string::npos) << r.out;
}

}  // namespace
