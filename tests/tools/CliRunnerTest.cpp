#include "cli/CliRunner.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <filesystem>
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

// The game ops drive one hub: a new game, a command, the state it leaves.
TEST(CliRunnerTest, GameOpsDriveOneHub) {
  tv::cli::CliRunner runner;
  auto ask = [&runner](const std::string& line) { return tv::parse_json(runner.handle_line(line)).value(); };

  // Before a game exists, the game ops refuse and the runner reads on.
  for (const char* line : {R"({"op":"dispatch","command":{"type":"story.advance"}})", R"({"op":"state"})",
                           R"({"op":"snapshot"})"}) {
    SCOPED_TRACE(line);
    const Value answer = ask(line);
    EXPECT_EQ(answer["ok"], false);
    EXPECT_NE(tv::get_string(answer, "error").find("new_game"), std::string::npos);
  }
  EXPECT_EQ(ask(R"({"op":"new_game","options":"x"})")["ok"], false);

  const Value made = ask(R"({"op":"new_game","options":{"build_profile":"turbo","weather_seed":5}})");
  ASSERT_EQ(made["ok"], true);
  EXPECT_EQ(made["result"], (Value{{"day", 1}, {"build_profile", "android_demo"}}));

  // A type no module handles is refused as unknown, and logged.
  const Value refused = ask(R"({"op":"dispatch","command":{"type":"alchemy.brew"}})");
  ASSERT_EQ(refused["ok"], true);
  EXPECT_EQ(tv::get_string(refused["result"], "title"), "暂不能行动");
  EXPECT_EQ(ask(R"({"op":"dispatch","command":5})")["ok"], false);
  const Value previewed = ask(R"({"op":"preview","command":{"type":"alchemy.brew"}})");
  EXPECT_EQ(tv::get_string(previewed["result"], "title"), "暂不能行动");

  const Value state = ask(R"({"op":"state"})");
  ASSERT_EQ(state["ok"], true);
  EXPECT_EQ(tv::array_ref(state["result"], "action_log").size(), 1u);
  EXPECT_EQ(tv::get_int(state["result"]["random_state"], "seed"), 5);
  EXPECT_EQ(state["result"]["random_state"]["remaining_rolls"].size(), 32u);
  const Value snapshot = ask(R"({"op":"snapshot","screen":"farm"})");
  EXPECT_EQ(tv::get_int(snapshot["result"], "day"), 1);
}

TEST(CliRunnerTest, SaveOpsRoundTripThroughTheUserFolder) {
  const std::string dir = std::string(TOLVASH_BINARY_DIR) + "/cli_save_ops_" + std::to_string(::getpid());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  tv::cli::CliRunner::Options options;
  options.user_data_dir = dir;
  tv::cli::CliRunner runner(options);
  auto ask = [&runner](const std::string& line) { return tv::parse_json(runner.handle_line(line)).value(); };

  EXPECT_NE(tv::get_string(ask(R"({"op":"load"})"), "error").find("no save"), std::string::npos);
  EXPECT_EQ(ask(R"({"op":"to_save"})")["ok"], false);
  ASSERT_EQ(ask(R"({"op":"new_game","options":{"weather_seed":9}})")["ok"], true);

  const Value record = ask(R"({"op":"to_save"})");
  ASSERT_EQ(record["ok"], true);
  EXPECT_EQ(tv::get_int(record["result"], "version"), 12);
  EXPECT_FALSE(record["result"]["state"].contains("release_config"));

  const Value saved = ask(R"({"op":"save","slot":"slot_03"})");
  ASSERT_EQ(saved["ok"], true) << tv::canonical_json(saved);
  EXPECT_EQ(tv::get_string(saved["result"], "save_path"), "user://saves/unbound/slot_03/chapter1_save.json");
  EXPECT_TRUE(std::filesystem::exists(dir + "/saves/unbound/slot_03/chapter1_save.json"));
  EXPECT_EQ(ask(R"({"op":"save","slot":3})")["ok"], false);

  const Value loaded = ask(R"({"op":"load","slot":"slot_03"})");
  ASSERT_EQ(loaded["ok"], true) << tv::canonical_json(loaded);
  EXPECT_EQ(tv::get_string(loaded["result"], "title"), "账本续上");
  const Value state = ask(R"({"op":"state"})");
  EXPECT_EQ(tv::get_int(state["result"]["random_state"], "seed"), 9) << "the loaded game keeps its seed";

  // Inline records: the version rules answer, and a refusal keeps the game.
  struct Row {
    const char* line;
    const char* title;
  };
  for (const Row& row : std::vector<Row>{
           {R"({"op":"load_save","save":{"state":{"day":4}}})", "旧档不可用"},
           {R"({"op":"load_save","save":{"version":12,"state":[]}})", "账本损坏"},
           {R"({"op":"load_save","save":{"version":3,"state":{}}})", "粮账量纲已经升级"},
           {R"({"op":"load_save","save":{"version":12,"state":{"day":4}}})", "账本续上"},
       }) {
    SCOPED_TRACE(row.line);
    const Value answer = ask(row.line);
    ASSERT_EQ(answer["ok"], true);
    EXPECT_EQ(tv::get_string(answer["result"], "title"), row.title);
  }
  EXPECT_EQ(tv::get_int(ask(R"({"op":"state"})")["result"], "day"), 4);
  EXPECT_EQ(ask(R"({"op":"load_save","save":"x"})")["ok"], false);
  std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// The mock ad of the desktop: watch_ad answers a transaction that a rewarded
// command takes once; an id the ad service never issued, or one already used,
// is refused.
TEST(CliRunnerTest, WatchAdGrantsOneRewardedCommandOnce) {
  const std::string dir =
      std::filesystem::temp_directory_path() / ("tolvash_cli_ads_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  tv::cli::CliRunner runner({dir, ""});
  auto ask = [&](const Value& request) { return runner.handle_request(request); };
  ASSERT_EQ(ask(Value{{"op", "new_game"}})["ok"], true);
  // The free refresh of the day comes first; after it only a watched ad refreshes.
  ASSERT_EQ(ask(Value{{"op", "dispatch"},
                      {"command", {{"type", "roster.refresh_candidates"}}}})["result"]["success"],
            true);
  auto rewarded = [&](const std::string& id) {
    return ask(Value{
        {"op", "dispatch"},
        {"command", {{"type", "roster.rewarded_refresh_candidates"}, {"transaction_id", id}}}})["result"];
  };
  EXPECT_EQ(rewarded("forged-id")["title"], "广告凭据无效");

  const Value watched = ask(Value{{"op", "watch_ad"}, {"placement", "roster_refresh_daily"}});
  ASSERT_EQ(watched["ok"], true) << watched.dump();
  const std::string id = tv::get_string(watched["result"], "transaction_id");
  EXPECT_FALSE(id.empty());
  EXPECT_EQ(rewarded(" " + id + " ")["success"], true);
  EXPECT_EQ(rewarded(id)["success"], false) << "a second use is refused";

  const Value unknown = ask(Value{{"op", "watch_ad"}, {"placement", "no_such_placement"}});
  EXPECT_EQ(unknown["ok"], false);
  EXPECT_NE(tv::get_string(unknown, "error").find("当前广告奖励暂未开放"), std::string::npos);
  EXPECT_EQ(ask(Value{{"op", "watch_ad"}})["ok"], false);
  std::filesystem::remove_all(dir);
}

}  // namespace
