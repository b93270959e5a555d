/*
 * Runs the log through a sink that a test can swap, and checks what reaches it, what the counters
 * say and how a line is written out. The sink and the counters are shared by the whole process, so
 * the fixture takes both over before each of its tests and gives the sink back after. Tests that
 * change the sink themselves must restore it before the locals it captured die.
 */
#include "engine/core/Log.h"

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace tv::log {
namespace {

using Line = std::pair<Level, std::string>;

// Captures every line into `lines` and puts the old sink back afterwards.
class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = set_sink([this](Level level, const std::string& text) { lines.emplace_back(level, text); });
    reset_counts();
  }
  void TearDown() override { set_sink(old_); }
  std::vector<Line> lines;
  Sink old_;
};

TEST_F(LogTest, SinkCapturesTaggedLinesOnTheirChannels) {
  info("[BOOT] router ready");
  warning("[PERF][SAVE] reason=flush_sync ok=false elapsed_ms=1.20");
  error("GameDataCenter: missing res://ui/gameplay/data/crop_chapter1.json");
  std::vector<Line> expected = {
      {Level::Info, "[BOOT] router ready"},
      {Level::Warning, "[PERF][SAVE] reason=flush_sync ok=false elapsed_ms=1.20"},
      {Level::Error, "GameDataCenter: missing res://ui/gameplay/data/crop_chapter1.json"},
  };
  // The sink gets the level apart from the bare text; no "WARNING: " is put in front.
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(warning_count(), 1);
  EXPECT_EQ(error_count(), 1);
  reset_counts();
  EXPECT_EQ(warning_count(), 0);
  EXPECT_EQ(error_count(), 0);
}

TEST(LogFormat, PrefixComesBeforeTheTag) {
  struct Case {
    Level level;
    const char* text;
    const char* line;
  } cases[] = {
      {Level::Info, "[PERF][NAV] to=farm", "[PERF][NAV] to=farm"},
      {Level::Warning, "[PERF][SAVE] reason=flush_async_main",
       "WARNING: [PERF][SAVE] reason=flush_async_main"},
      {Level::Warning, "拒绝非法时间协议：x", "WARNING: 拒绝非法时间协议：x"},
      {Level::Error, "[BOOT_ERROR] 未注册页面: x", "ERROR: [BOOT_ERROR] 未注册页面: x"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_line(c.level, c.text), c.line) << c.text;
}

TEST(LogStderr, WithoutSinkLinesGoToStandardError) {
  // A null sink sends lines to standard error. Info goes there too, but without a prefix.
  Sink old = set_sink(nullptr);
  ::testing::internal::CaptureStderr();
  warning("[FONT_SCALE] step=2");
  error("[AudioManager] bus missing");
  info("[UI_LOAD] done");
  std::string out = ::testing::internal::GetCapturedStderr();
  set_sink(old);
  EXPECT_EQ(out, "WARNING: [FONT_SCALE] step=2\nERROR: [AudioManager] bus missing\n[UI_LOAD] done\n");
}

TEST_F(LogTest, SetSinkReturnsThePreviousOne) {
  std::vector<std::string> second;
  // `mine` gets the fixture's capturing sink, not the lambda passed in; `back` below is then the
  // lambda.
  Sink mine = set_sink([&](Level, const std::string& text) { second.push_back(text); });
  info("to second");
  Sink back = set_sink(mine);
  ASSERT_TRUE(back);
  info("to first");
  set_sink(back);
  info("to second again");
  EXPECT_EQ(second, (std::vector<std::string>{"to second", "to second again"}));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].second, "to first");
  set_sink(mine);
}

TEST_F(LogTest, ManyThreadsLoseNoLineAndCountEveryWarning) {
  // The sink's vector is not thread-safe: only the log's own lock keeps it whole.
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 500; ++i)
        (i % 2 ? warning : error)("[T" + std::to_string(t) + "] " + std::to_string(i));
    });
  }
  for (auto& th : threads) th.join();
  // Each of 8 threads logs 500 lines, and odd numbers are warnings: 8 * 250 = 2000 of each kind.
  EXPECT_EQ(lines.size(), 4000u);
  EXPECT_EQ(warning_count(), 2000);
  EXPECT_EQ(error_count(), 2000);
}

TEST_F(LogTest, SinkThatLogsDoesNotDeadlock) {
  // Swapping in null is just a way to get hold of the current sink.
  Sink capture = set_sink(nullptr);
  set_sink([&](Level level, const std::string& text) {
    capture(level, text);
    // The nested line reaches this sink as well; the check on "outer" ends the recursion after one
    // step.
    if (text == "outer") info("inner");
  });
  info("outer");
  set_sink(capture);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].second, "inner");
}

}  // namespace
}  // namespace tv::log
