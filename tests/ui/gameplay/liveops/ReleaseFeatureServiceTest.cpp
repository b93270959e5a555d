/*
 * Starts the release feature service as a debug build and as a release build and checks which
 * features it reports as on, shadow or off. The config comes either from the resource root, when
 * the service is mounted in a scene tree, or from JSON files that the fixture writes to a
 * temporary directory and passes through the debug-only reload hook. A config that cannot be used
 * must leave the service closed, at wave 0 with the features off. The resource root and the log
 * sink outlive a single test, so the fixture and LogCapture put them back afterwards.
 */
#include "ui/liveops/ReleaseFeatureService.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/SceneTree.h"
#include "engine/core/Value.h"

namespace tv {
namespace {

// Literals passed here must be well-formed JSON, because the parse result is dereferenced without
// a check.
Value J(const char* text) { return *parse_json(text); }

// Captures info lines while alive.
class LogCapture {
 public:
  LogCapture() {
    // The sink holds `this`, so the object must stay in place while it is installed. set_sink
    // hands back the former sink, which the destructor reinstalls; nested captures therefore have
    // to end in reverse order.
    old_ = log::set_sink([this](log::Level level, const std::string& text) {
      if (level == log::Level::Info) lines.push_back(text);
    });
  }
  ~LogCapture() { log::set_sink(old_); }
  std::vector<std::string> lines;

 private:
  log::Sink old_;
};

class ReleaseFeatureServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tolvash-release-XXXXXX";
    // mkdtemp fills in the X characters in place, which is why pattern is a writable array. The
    // returned pointer refers to that array, so dir_ takes its own copy before pattern goes out of
    // scope.
    dir_ = ::mkdtemp(pattern);
    files::set_res_root(TOLVASH_TEST_RES_DIR);
  }
  void TearDown() override {
    // A test may have pointed the resource root at dir_, so the root moves back before the
    // directory is deleted.
    files::set_res_root(TOLVASH_TEST_RES_DIR);
    std::filesystem::remove_all(dir_);
  }
  std::string write(const std::string& name, const std::string& text) {
    const std::string path = files::join_path(dir_, name);
    files::write_text(path, text);
    return path;
  }
  // Mounts a service under a fresh tree's root, as the app does at start-up.
  ReleaseFeatureService* mount(bool debug_build) {
    // The tree owns the service. The returned pointer is valid only while tree_ holds this tree: a
    // second mount replaces the tree and destroys the earlier service.
    tree_ = std::make_unique<SceneTree>();
    return tree_->root()->add_child(std::make_unique<ReleaseFeatureService>(debug_build));
  }
  std::string dir_;
  std::unique_ptr<SceneTree> tree_;
};

TEST_F(ReleaseFeatureServiceTest, DebugStartReadsTheInternalFileAndLogsEveryFeature) {
  // Must be installed before the mount, since the line under test is written during start-up.
  LogCapture capture;
  ReleaseFeatureService* service = mount(true);
  ASSERT_NE(service, nullptr);
  EXPECT_EQ(service->active_config_path(), ReleaseFeatureService::INTERNAL_CONFIG_PATH);
  ASSERT_EQ(capture.lines.size(), 1u);
  EXPECT_EQ(capture.lines[0],
            "ReleaseFeatureService: config=res://config/release/internal_all_on.json debug=true wave=4 "
            "features=[world_hub_v1=on, week4_tea_requests=on, week2_industry_orders=on, "
            "week3_wasteland_story=on, month1_raid_trials=on]");
  EXPECT_EQ(ReleaseFeatureService::find_under(tree_->root()), service);

  // Snapshots are copies: a hub that edits its own cannot change the service.
  Value snapshot = service->config_snapshot();
  snapshot["features"]["week4_tea_requests"] = "off";
  EXPECT_TRUE(service->is_enabled("week4_tea_requests"));
  EXPECT_EQ(canonical_json(ReleaseFeatureService::release_config_snapshot(tree_->root())),
            canonical_json(service->config_snapshot()));
  // Without the service a hub starts closed.
  SceneTree bare;
  EXPECT_EQ(canonical_json(ReleaseFeatureService::release_config_snapshot(bare.root())),
            canonical_json(ReleaseContentPolicy::closed_config()));
}

TEST_F(ReleaseFeatureServiceTest, ReleaseStartWithoutTheFileIsClosedAndSaysSo) {
  files::set_res_root(dir_);  // a packaged tree without config/release
  LogCapture capture;
  ReleaseFeatureService* service = mount(false);
  // The path tells which file was asked for, not that it was loaded: it stays the default although
  // no such file exists under this root.
  EXPECT_EQ(service->active_config_path(), ReleaseFeatureService::DEFAULT_CONFIG_PATH);
  ASSERT_EQ(capture.lines.size(), 1u);
  EXPECT_EQ(capture.lines[0],
            "ReleaseFeatureService: config=res://config/release/tap_release.json debug=false wave=0 "
            "features=[world_hub_v1=off, week4_tea_requests=off, week2_industry_orders=off, "
            "week3_wasteland_story=off, month1_raid_trials=off]");
  // The closed snapshot has empty features and content_version objects, while the log line above
  // still names the five ids as off.
  EXPECT_EQ(canonical_json(service->config_snapshot()),
            R"({"channel":"tap","release_wave":0,"features":{},"content_version":{}})");
}

TEST_F(ReleaseFeatureServiceTest, FileLoadsCloseOnAnyFaultAndKeepAllFiveIds) {
  ReleaseFeatureService service(true);
  struct Row {
    const char* name;
    std::string text;
    bool valid;
    int64_t wave;
    const char* tea_state;
    int64_t tea_version;
  };
  const std::string versions = R"("content_version": {"week4_tea_requests": 1, "world_hub_v1": 2})";
  // A file is refused as a whole for a wrong channel, a negative or fractional wave, broken JSON
  // or a root that is not an object; 2.0 counts as 2, but 1.5 is refused. A bad feature entry
  // costs only that feature: "ON" leaves the file valid at wave 1 and reads as off, and "on"
  // without a content version reads as off with version 0.
  const Row rows[] = {
      {"good",
       R"({"channel": "tap", "release_wave": 2, "features": {"week4_tea_requests": "shadow"}, )" + versions +
           "}",
       true, 2, "shadow", 1},
      {"whole real wave", R"({"channel": "tap", "release_wave": 2.0, "features": {}, )" + versions + "}",
       true, 2, "off", 1},
      {"fractional wave", R"({"channel": "tap", "release_wave": 1.5, "features": {}, )" + versions + "}",
       false, 0, "off", 0},
      {"negative wave", R"({"channel": "tap", "release_wave": -1, "features": {}, )" + versions + "}", false,
       0, "off", 0},
      {"other channel", R"({"channel": "google", "release_wave": 1, "features": {}, )" + versions + "}",
       false, 0, "off", 0},
      {"upper-case state",
       R"({"channel": "tap", "release_wave": 1, "features": {"week4_tea_requests": "ON"}, )" + versions + "}",
       true, 1, "off", 1},
      {"on without a version",
       R"({"channel": "tap", "release_wave": 1, "features": {"week4_tea_requests": "on"}, "content_version": {}})",
       true, 1, "off", 0},
      {"malformed", R"({"channel": "tap", )", false, 0, "off", 0},
      {"array root", "[]", false, 0, "off", 0},
  };
  for (const auto& row : rows) {
    // One service takes the rows in turn, so a refused file must also wipe what an earlier row
    // loaded: "whole real wave" leaves wave 2, and "fractional wave" right after it must read 0.
    const std::string path = write("release.json", row.text);
    EXPECT_EQ(service.reload_config_for_testing(path), row.valid) << row.name;
    EXPECT_EQ(service.active_config_path(), path) << row.name;
    EXPECT_EQ(service.release_wave(), row.wave) << row.name;
    EXPECT_EQ(service.feature_state("week4_tea_requests"), row.tea_state) << row.name;
    EXPECT_EQ(service.content_version("week4_tea_requests"), row.tea_version) << row.name;
    const Value snapshot = service.config_snapshot();
    // A valid load fills in the ids that the file omits, so even an empty features object gives
    // five entries. A refused load leaves both objects empty.
    EXPECT_EQ(snapshot["features"].size(), row.valid ? 5u : 0u) << row.name;
    EXPECT_EQ(snapshot["content_version"].size(), row.valid ? 5u : 0u) << row.name;
  }
  // The service knows world_hub_v1; an unknown id is off with version 0.
  ASSERT_TRUE(service.reload_config_for_testing(write(
      "hub.json", R"({"channel": "tap", "release_wave": 1, "features": {"world_hub_v1": "on", "x": "on"}, )"
                  R"("content_version": {"world_hub_v1": 1, "x": 1}})")));
  EXPECT_TRUE(service.is_enabled("world_hub_v1"));
  EXPECT_EQ(service.feature_state("x"), "off");
  EXPECT_EQ(service.content_version("x"), 0);
  // ...but a hub's policy never opens it.
  EXPECT_EQ(ReleaseContentPolicy::feature_state(service.config_snapshot(), "world_hub_v1"), "off");
}

TEST_F(ReleaseFeatureServiceTest, PacksGoThroughTheTestReaderInDebugOnly) {
  ReleaseFeatureService service(true);
  ASSERT_TRUE(service.reload_config_for_testing(
      write("release.json",
            R"({"channel": "tap", "release_wave": 1, "features": {"week4_tea_requests": "shadow",
          "month1_raid_trials": "on", "week3_wasteland_story": "off"},
          "content_version": {"week4_tea_requests": 1, "month1_raid_trials": 1, "week3_wasteland_story": 1}})")));
  int reads = 0;
  Value answer_pack = J(R"({"release_feature": "week4_tea_requests", "content_version": 1})");
  // The lambda captures reads and answer_pack by reference, so a load sees the pack assigned last
  // and the counter shows whether a pack was requested. It ignores the path, so tea.json need not
  // exist.
  ASSERT_TRUE(service.set_content_reader_for_testing([&](const std::string&) {
    ++reads;
    return answer_pack;
  }));

  // A shadow feature's pack is read and validated, but its content is withheld: the caller gets an
  // empty object and active stays false.
  Value shadow = service.load_content_pack("week4_tea_requests", "tea.json");
  EXPECT_TRUE(get_bool(shadow, "validated"));
  EXPECT_FALSE(get_bool(shadow, "active"));
  EXPECT_EQ(shadow["content"], object());
  EXPECT_EQ(reads, 1);

  answer_pack =
      J(R"({"release_feature": "month1_raid_trials", "content_version": 1, "trial_templates": []})");
  Value on = service.load_content_pack("month1_raid_trials", "raid.json");
  EXPECT_TRUE(get_bool(on, "active"));
  EXPECT_EQ(canonical_json(on["content"]), canonical_json(answer_pack));

  // This is valid JSON but a bare string, so it must fail validation even though the feature is
  // on.
  answer_pack = J(R"("not a pack")");
  EXPECT_FALSE(get_bool(service.load_content_pack("month1_raid_trials", "raid.json"), "validated"));

  const int before = reads;
  EXPECT_EQ(get_string(service.load_content_pack("week3_wasteland_story", "w.json"), "feature_state"), "off");
  EXPECT_EQ(reads, before);  // an off feature's pack is not read

  // Without the reader the real file is read.
  ASSERT_TRUE(service.set_content_reader_for_testing(nullptr));
  // Now the path matters, so the full path of the temporary file is passed instead of a bare name.
  const std::string raid =
      write("raid.json", R"({"release_feature": "month1_raid_trials", "content_version": 1})");
  EXPECT_TRUE(get_bool(service.load_content_pack("month1_raid_trials", raid), "active"));
}

TEST_F(ReleaseFeatureServiceTest, ReleaseBuildRefusesTheTestHooks) {
  ReleaseFeatureService* service = mount(false);
  EXPECT_EQ(service->release_wave(), 1);  // the shipped tap_release.json
  EXPECT_TRUE(service->is_enabled("week2_industry_orders"));
  EXPECT_TRUE(service->is_shadow_enabled("week3_wasteland_story"));

  const std::string good =
      write("release.json", R"({"channel": "tap", "release_wave": 3, "features": {"week4_tea_requests": "on"},
                          "content_version": {"week4_tea_requests": 1}})");
  // The refusal does more than ignore the file. It also drops the config loaded at start-up, so
  // wave 1 becomes 0 and week2_industry_orders, on a moment ago, reads off.
  EXPECT_FALSE(service->reload_config_for_testing(good));
  EXPECT_EQ(canonical_json(service->config_snapshot()),
            R"({"channel":"tap","release_wave":0,"features":{},"content_version":{}})");
  EXPECT_FALSE(service->is_enabled("week2_industry_orders"));
  EXPECT_FALSE(service->set_content_reader_for_testing([](const std::string&) { return Value(object()); }));
}

}  // namespace
}  // namespace tv
