#include "cli/CliRunner.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Text.h"
#include "services/save/SaveFileOps.h"
#include "ui/gameplay/core/GameSaveCodec.h"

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

// Found by attack: `{"op":"ping","op":"save"}` saved (the parser keeps the
// last key). A request that names a key twice, at any depth, is refused and
// does nothing; the same key in two objects is no repeat.
TEST(CliRunnerTest, ARequestNamingAKeyTwiceIsRefusedAndDoesNothing) {
  const std::string dir = std::string(TOLVASH_BINARY_DIR) + "/cli_repeated_key_" + std::to_string(::getpid());
  std::filesystem::remove_all(dir);
  tv::cli::CliRunner::Options options;
  options.user_data_dir = dir;
  tv::cli::CliRunner runner(options);
  auto ask = [&runner](const std::string& line) { return tv::parse_json(runner.handle_line(line)).value(); };
  ASSERT_EQ(ask(R"({"op":"new_game"})")["ok"], true);
  const int64_t day = tv::get_int(ask(R"({"op":"state"})")["result"], "day");
  struct Row {
    const char* name;
    const char* line;
  } rows[] = {
      {"the op twice", R"({"op":"ping","op":"save"})"},
      {"the same op twice", R"({"op":"save","op":"save"})"},
      {"a key twice inside the command",
       R"({"op":"dispatch","command":{"type":"survival.execute_action","action_id":"x","action_id":"rest_conserve"}})"},
      {"a key twice deep in a list", R"({"op":"ping","a":[{"b":1},{"c":{"d":1,"d":2}}]})"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Value answer = ask(row.line);
    EXPECT_EQ(answer["ok"], false);
    EXPECT_EQ(tv::get_string(answer, "error"), tv::cli::CliRunner::REPEATED_KEY);
  }
  EXPECT_FALSE(std::filesystem::exists(dir + "/saves/unbound/slot_01/chapter1_save.json")) << "nothing saved";
  EXPECT_EQ(tv::get_int(ask(R"({"op":"state"})")["result"], "day"), day) << "nothing played";
  EXPECT_EQ(ask(R"({"op":"ping","a":{"op":1},"b":[{"op":2}]})")["result"], "pong");
  std::filesystem::remove_all(dir);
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

// The real binary under a memory limit (set on its shell alone): every line
// is answered, the status is 0. A save of 400k plots loads within 2 GB (a farm
// keeps its plots bounded); a line that would not fit in 200 MB is answered
// "out of memory" and the next one played. Sanitizer builds (whose shadow
// memory no such limit fits) skip it.
TEST(CliRunnerTest, BinaryAnswersEveryLineUnderAMemoryLimit) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "address sanitizer";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "address sanitizer";
#endif
#endif
  const std::string dir = std::string(TOLVASH_BINARY_DIR) + "/cli_memory_" + std::to_string(::getpid());
  std::string plots = "[";
  // Plots that repeat the six ids of a new farm: each would be filled with its
  // default plot's every field.
  for (int i = 0; i < 400000; ++i)
    plots += (i ? ",{\"id\":" : "{\"id\":") + std::to_string(1 + i % 6) + ",\"crop_id\":\"sweet_potato\"}";
  plots += "]";
  std::string zeros = "[";
  for (int i = 0; i < 3000000; ++i) zeros += i ? ",0" : "0";
  zeros += "]";
  const std::string plot_line =
      R"({"op":"load_save","save":{"version":13,"state":{"farm":{"plots":)" + plots + "}}}}";
  const std::string zero_line =
      R"({"op":"load_save","save":{"version":13,"state":{"padding":)" + zeros + "}}}";
  const std::string rest =
      R"({"op":"dispatch","command":{"type":"survival.execute_action","action_id":"rest_conserve"}})";
  struct Case {
    const char* name;
    int64_t limit_mib;
    std::string line;
    bool loads;
  } cases[] = {
      {"400k plots under 2 GB", 2048, plot_line, true},
      {"3M values under 200 MB", 200, zero_line, false},
  };
  std::filesystem::create_directories(dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string input = dir + "/input.txt";
    {
      std::ofstream f(input, std::ios::binary);
      f << R"({"op":"new_game"})"
        << "\n"
        << c.line << "\n"
        << R"({"op":"ping"})"
        << "\n"
        << rest << "\n";
    }
    const std::string cmd = "ulimit -v " + std::to_string(c.limit_mib * 1024) + " && exec " +
                            std::string(TOLVASH_BINARY_DIR) + "/bin/tolvash-cli --user-data " + dir + " < " +
                            input + " 2>/dev/null";
    FILE* p = popen(("sh -c '" + cmd + "'").c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    EXPECT_EQ(pclose(p), 0) << "ended by the limit: " << out.substr(0, 300);
    std::vector<Value> answers;
    std::istringstream lines(out);
    for (std::string l; std::getline(lines, l);) answers.push_back(tv::parse_json(l).value_or(Value()));
    ASSERT_EQ(answers.size(), 4u) << out.substr(0, 300);
    EXPECT_EQ(answers[1]["ok"], c.loads) << answers[1];
    if (!c.loads) {
      EXPECT_EQ(tv::get_string(answers[1], "error"), "out of memory");
    }
    EXPECT_EQ(answers[2]["result"], "pong");
    EXPECT_EQ(answers[3]["ok"], true) << answers[3];
  }
  std::filesystem::remove_all(dir);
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
  EXPECT_EQ(tv::get_int(record["result"], "version"), tv::GameSaveCodec::SAVE_VERSION);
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

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A runner over a user folder of its own, removed afterwards.
class RunnerInFolder {
 public:
  explicit RunnerInFolder(const std::string& tag)
      : dir_(std::string(TOLVASH_BINARY_DIR) + "/cli_" + tag + "_" + std::to_string(::getpid())) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    tv::cli::CliRunner::Options options;
    options.user_data_dir = dir_;
    runner_ = std::make_unique<tv::cli::CliRunner>(options);
  }
  ~RunnerInFolder() {
    tv::SaveFileOps::restore_defaults();
    std::filesystem::remove_all(dir_);
  }
  Value ask(const Value& request) {
    return tv::parse_json(runner_->handle_line(tv::canonical_json(request))).value();
  }
  std::string slot_file(const std::string& slot) const {
    return dir_ + "/saves/unbound/" + slot + "/chapter1_save.json";
  }

 private:
  std::string dir_;
  std::unique_ptr<tv::cli::CliRunner> runner_;
};

// A rest: two of them take a new game into its third day, once its waking story is read (kRead).
const Value kRest = Value{{"op", "dispatch"},
                          {"command", {{"type", "survival.execute_action"}, {"action_id", "rest_conserve"}}}};
const Value kRead = Value{{"op", "dispatch"}, {"command", {{"type", "mainline.consume_story"}}}};

// Found by attack: a save asked for "slot_04" (or any other name) answered
// slot_01 and replaced slot 1's game. Only the three names are slots.
TEST(CliRunnerTest, UnknownSlotNamesAreRefusedAndNoSlotIsTouched) {
  RunnerInFolder r("bad_slots");
  ASSERT_EQ(r.ask(Value{{"op", "new_game"}})["ok"], true);
  ASSERT_EQ(r.ask(Value{{"op", "save"}})["ok"], true);
  const std::string slot1 = file_text(r.slot_file("slot_01"));
  ASSERT_FALSE(slot1.empty());
  ASSERT_EQ(r.ask(kRest)["ok"], true);
  for (const std::string& slot : {std::string("slot_04"), std::string("SLOT_02"), std::string(" slot_02"),
                                  std::string(""), std::string(100000, 's'),
                                  std::string("slot_0\0"
                                              "2",
                                              8)}) {
    SCOPED_TRACE(tv::text_left(slot, 12));
    for (const char* op : {"save", "load"}) {
      const Value answer = r.ask(Value{{"op", op}, {"slot", slot}});
      EXPECT_EQ(answer["ok"], false) << op;
      EXPECT_NE(tv::get_string(answer, "error").find("unknown slot"), std::string::npos) << op;
      EXPECT_LT(tv::get_string(answer, "error").size(), 200u) << "the error does not echo the name";
    }
  }
  EXPECT_EQ(file_text(r.slot_file("slot_01")), slot1) << "slot 1 keeps its game";
  for (const char* other : {"slot_02", "slot_03"}) EXPECT_FALSE(std::filesystem::exists(r.slot_file(other)));
}

// Found by attack: a kill during a slot's first save left a fresh game, since
// the runner's save first wrote the session's own new game, then the record.
// One save writes the played game once.
TEST(CliRunnerTest, OneSaveWritesThePlayedGameOnce) {
  RunnerInFolder r("one_write");
  ASSERT_EQ(r.ask(Value{{"op", "new_game"}})["ok"], true);
  ASSERT_EQ(r.ask(kRead)["ok"], true);
  for (int i = 0; i < 2; ++i) ASSERT_EQ(r.ask(kRest)["ok"], true);
  const int64_t day = tv::get_int(r.ask(Value{{"op", "state"}})["result"], "day");
  ASSERT_GT(day, 1);

  std::vector<int64_t> temp_days;
  int renames = 0;
  tv::SaveFileOps counting = tv::SaveFileOps::defaults();
  const auto write = counting.write_file;
  counting.write_file = [&temp_days, write](std::string_view path, std::string_view data) {
    if (tv::ends_with(path, ".tmp")) {
      const auto record = tv::parse_json(data);
      temp_days.push_back(record ? tv::get_int((*record)["state"], "day") : -1);
    }
    return write(path, data);
  };
  const auto rename = counting.rename_file;
  counting.rename_file = [&renames, rename](std::string_view from, std::string_view to) {
    renames += tv::ends_with(from, ".tmp") ? 1 : 0;
    return rename(from, to);
  };
  tv::SaveFileOps::install(counting);
  const Value saved = r.ask(Value{{"op", "save"}, {"slot", "slot_02"}});
  tv::SaveFileOps::restore_defaults();
  ASSERT_EQ(saved["ok"], true) << saved;
  EXPECT_EQ(temp_days, std::vector<int64_t>{day}) << "one write, and it holds the played day";
  EXPECT_EQ(renames, 1);

  const Value loaded = r.ask(Value{{"op", "load"}, {"slot", "slot_02"}});
  EXPECT_EQ(tv::get_int(loaded["result"], "day"), day);
}

// A stream of `size` bytes of 'x', then a newline and a ping: it hands out
// its bytes without ever holding them.
class LongLineBuf : public std::streambuf {
 public:
  explicit LongLineBuf(size_t size) : left_(size) { fill_.assign(64 * 1024, 'x'); }

 protected:
  int_type underflow() override {
    if (left_ > 0) {
      const size_t n = std::min(left_, fill_.size());
      left_ -= n;
      setg(fill_.data(), fill_.data(), fill_.data() + n);
      return traits_type::to_int_type(*gptr());
    }
    if (!tail_done_) {
      tail_done_ = true;
      setg(tail_.data(), tail_.data(), tail_.data() + tail_.size());
      return traits_type::to_int_type(*gptr());
    }
    return traits_type::eof();
  }

 private:
  size_t left_;
  std::string fill_;
  std::string tail_ = "\n{\"op\":\"ping\"}\n";
  bool tail_done_ = false;
};

long peak_rss_kb() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Found by attack: a 1.1 GB request line ended the runner with no answer under
// a memory limit, and peaked at 2 GB without one. A line past the limit is
// refused without being held, and the next request is answered.
TEST(CliRunnerTest, AnOversizedLineIsRefusedUnheldAndTheNextOneAnswered) {
  tv::cli::CliRunner runner;
  LongLineBuf buf(256u * 1024 * 1024);
  std::istream in(&buf);
  std::ostringstream out;
  const long before = peak_rss_kb();
  EXPECT_EQ(runner.run(in, out), 0);
  EXPECT_LT(peak_rss_kb() - before, 96L * 1024) << "the line was held";
  std::istringstream lines(out.str());
  std::vector<std::string> answers;
  for (std::string l; std::getline(lines, l);) answers.push_back(l);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(tv::get_string(tv::parse_json(answers[0]).value(), "error"), "request line too long");
  EXPECT_EQ(answers[1], R"({"ok":true,"result":"pong"})");

  // Right at the limit a line is still read (and refused only as malformed).
  std::istringstream edge(std::string(tv::cli::CliRunner::MAX_LINE_BYTES, ' ') + "x\n");
  std::string line;
  bool too_long = false;
  ASSERT_TRUE(tv::cli::CliRunner::read_line(edge, line, too_long));
  EXPECT_TRUE(too_long);
  std::istringstream fits(std::string(tv::cli::CliRunner::MAX_LINE_BYTES, 'y') + "\nz");
  ASSERT_TRUE(tv::cli::CliRunner::read_line(fits, line, too_long));
  EXPECT_FALSE(too_long);
  EXPECT_EQ(line.size(), tv::cli::CliRunner::MAX_LINE_BYTES);
  ASSERT_TRUE(tv::cli::CliRunner::read_line(fits, line, too_long));
  EXPECT_EQ(line, "z");
  EXPECT_FALSE(tv::cli::CliRunner::read_line(fits, line, too_long));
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
  // A page with only 老窦 on it, so the next page brings 石头 as a new face.
  Value save = ask(Value{{"op", "to_save"}})["result"];
  save["state"]["roster"]["candidate_ids"] = Value::array({"lao_dou"});
  ASSERT_EQ(ask(Value{{"op", "load_save"}, {"save", save}})["ok"], true);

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
