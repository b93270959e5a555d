#include "cli/CliRunner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using tv::Value;

struct BadLine {
  const char* name;
  std::string line;
  const char* error_part;
};

TEST(CliRunnerTest, EveryBadLineGetsOneRefusal) {
  const std::vector<BadLine> cases = {
      {"malformed", "{\"op\":", "malformed JSON"},
      {"not json", "hello", "malformed JSON"},
      {"array", "[1,2,3]", "JSON object"},
      {"number", "42", "JSON object"},
      {"no op", "{\"x\":1}", "\"op\""},
      {"op not text", "{\"op\":5}", "\"op\""},
      {"unknown op", "{\"op\":\"fly\"}", "unknown op"},
      {"invalid utf8", std::string("{\"op\":\"\xff\xfe\"}"), ""},
      {"deep nesting", std::string(100000, '[') + std::string(100000, ']'), ""},
  };
  tv::cli::CliRunner runner;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto answer = tv::parse_json(runner.handle_line(c.line));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ((*answer)["ok"], false);
    EXPECT_NE(tv::get_string(*answer, "error").find(c.error_part), std::string::npos)
        << tv::get_string(*answer, "error");
  }
}

TEST(CliRunnerTest, PingAnswersAndRunnerReadsOn) {
  tv::cli::CliRunner runner;
  std::istringstream in("{\"op\":\"ping\"}\nnot json\n\n{\"op\":\"ping\"}\n");
  std::ostringstream out;
  EXPECT_EQ(runner.run(in, out), 0);
  std::istringstream lines(out.str());
  std::vector<std::string> answers;
  for (std::string l; std::getline(lines, l);) answers.push_back(l);
  ASSERT_EQ(answers.size(), 3u);  // the blank line asks nothing
  EXPECT_EQ(answers[0], R"({"ok":true,"result":"pong"})");
  EXPECT_EQ(tv::parse_json(answers[1]).value()["ok"], false);
  EXPECT_EQ(answers[2], answers[0]);
}

// The real binary on a file of bad lines: one answer per request line, status 0.
TEST(CliRunnerTest, BinarySurvivesAFileOfBadLines) {
  const std::string input = std::string(TOLVASH_BINARY_DIR) + "/cli_bad_lines.txt";
  {
    std::ofstream f(input, std::ios::binary);
    f << "{\"op\":\"ping\"}\n{{{{\n\x01\x02\x03\n[]\n{\"op\":null}\n{\"op\":\"ping\"}\n";
    f << std::string(5000, '{') << "\n";
    f << "{\"op\":\"ping\"}";  // last line without a newline
  }
  const std::string cmd = std::string(TOLVASH_BINARY_DIR) + "/bin/tolvash-cli < " + input + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int status = pclose(p);
  EXPECT_EQ(status, 0);
  std::istringstream lines(out);
  int total = 0, oks = 0;
  for (std::string l; std::getline(lines, l);) {
    auto answer = tv::parse_json(l);
    ASSERT_TRUE(answer.has_value()) << l;
    ++total;
    if ((*answer)["ok"] == true) ++oks;
  }
  EXPECT_EQ(total, 8);
  EXPECT_EQ(oks, 3);
}

}  // namespace
