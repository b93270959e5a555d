#include "services/cloud/CloudSaveCoordinator.h"

#include <gtest/gtest.h>

#include "engine/core/Clock.h"
#include "engine/core/Env.h"
#include "engine/core/Files.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/SceneTree.h"
#include "engine/core/WorkerPool.h"
#include "services/save/SaveRepository.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/GameSession.h"
#include "ui/platform/PlatformService.h"
#include "ui/platform/PlatformTestFolder.h"
#include "ui/platform/adapters/MockPlatformAdapter.h"

namespace tv {
namespace {

// A tree with the platform (mock, cloud on, logged in), the session and the coordinator.
struct CloudTest : ::testing::Test {
  PlatformTestFolder folder;
  TestClock clock;
  SceneTree tree;
  PlatformService* platform = nullptr;
  GameSession* session = nullptr;
  CloudSaveCoordinator* cloud = nullptr;
  std::vector<Value> conflicts;

  void SetUp() override {
    env::set(GameSession::ASYNC_SAVE_DISABLE_ENV, "1");
    env::unset(CloudSaveCoordinator::CLOUD_SYNC_DISABLE_ENV);
    tree.set_worker_pool(std::make_unique<WorkerPool>(0));
    platform = tree.root()->add_child(
        std::make_unique<PlatformService>(PlatformConfig::Runtime{false, true},
                                          folder.write("platform.json", R"({"cloud_save_enabled": true})")));
    ASSERT_TRUE(get_bool(platform->initialize_after_privacy(), "ok"));
    platform->login(Value::array(), {});
    auto s = std::make_unique<GameSession>();
    s->set_platform(platform->session_platform());
    session = tree.root()->add_child(std::move(s));
    cloud = tree.root()->add_child(std::make_unique<CloudSaveCoordinator>());
    session->set_cloud_sync(cloud);
    cloud->conflict_detected.connect([this](const Value& c) { conflicts.push_back(c); });
    ASSERT_NE(session->ensure_started(), nullptr);
  }
  void TearDown() override {
    tree.root()->remove_child(cloud);
    tree.root()->remove_child(session);
    tree.root()->remove_child(platform);
    env::unset(GameSession::ASYNC_SAVE_DISABLE_ENV);
  }
  Value run(const std::function<void(CloudSaveCoordinator::Done)>& op) {
    Value answer;
    op([&](const Value& r) { answer = r; });
    return answer;
  }
  Value upload(bool force = false) {
    return run([&](auto done) { cloud->upload_local_to_cloud(force, Value::object(), done); });
  }
  int64_t live_day() { return get_int(session->center()->state(), "day", 1); }
  // Another device's progress: the archive of slot 1 rewritten with a later day.
  void cloud_moves_on(int64_t day) {
    Value save = session->save_current();
    save["state"]["day"] = day;
    save["state"]["calendar_clock"]["absolute_day"] = day;
    Value meta = SaveRepository::summary_from_save(SaveRepository::ensure_save_envelope(save));
    meta["slot_id"] = "slot_01";
    Value done;
    platform->update_archive("mock_cloud_slot_01", meta, save, [&](const Value& r) { done = r; });
    ASSERT_TRUE(get_bool(done, "ok")) << done.dump();
  }
  void local_moves_on(int64_t day) {
    Value save = session->save_current();
    save["state"]["day"] = day;
    save["state"]["calendar_clock"]["absolute_day"] = day;
    ASSERT_TRUE(get_bool(session->load_saved(save), "success"));
  }
};

TEST_F(CloudTest, RoundTripThroughTheSimulatedArchive) {
  const Value first = upload();
  ASSERT_TRUE(get_bool(first, "ok")) << first.dump();
  EXPECT_GT(cloud->last_upload_time(), 0);
  // Local progress alone is uploaded without asking.
  local_moves_on(3);
  ASSERT_TRUE(get_bool(upload(), "ok"));
  EXPECT_TRUE(conflicts.empty());
  Value listed;
  platform->list_archives([&](const Value& r) { listed = r; });
  ASSERT_EQ(listed["data"]["archives"].size(), 1u);
  EXPECT_EQ(listed["data"]["archives"][0]["summary"]["day"], 3);
  EXPECT_EQ(listed["data"]["archives"][0]["summary"]["slot_id"], "slot_01");

  // Downloading the other device's save applies it after a backup.
  cloud_moves_on(9);
  const Value downloaded = run([&](auto done) { cloud->download_archive("", "", done); });
  ASSERT_TRUE(get_bool(downloaded, "ok")) << downloaded.dump();
  EXPECT_EQ(live_day(), 9);
  EXPECT_TRUE(files::exists(get_string(downloaded["data"], "backup_path")));
}

TEST_F(CloudTest, AConflictNeedsBothSidesToHaveMoved) {
  ASSERT_TRUE(get_bool(upload(), "ok"));
  cloud_moves_on(8);
  // Only the cloud moved: the older local save does not overwrite it.
  const Value kept = upload();
  EXPECT_EQ(kept["code"], "user_cancelled");
  EXPECT_TRUE(conflicts.empty());
  // Both moved: a conflict for the player, nothing overwritten.
  local_moves_on(5);
  const Value conflict = upload();
  EXPECT_EQ(conflict["message"], "检测到云端与本地存档冲突，禁止静默覆盖");
  ASSERT_EQ(conflicts.size(), 1u);
  EXPECT_EQ(cloud->last_conflict()["cloud_summary"]["day"], 8);
  EXPECT_EQ(cloud->last_conflict()["local_summary"]["day"], 5);
  // Keeping local overwrites that archive on purpose.
  const Value resolved = run(
      [&](auto done) { cloud->resolve_conflict_use_local(cloud->last_conflict()["cloud_archive"], done); });
  ASSERT_TRUE(get_bool(resolved, "ok"));
  Value listed;
  platform->list_archives([&](const Value& r) { listed = r; });
  EXPECT_EQ(listed["data"]["archives"][0]["summary"]["day"], 5);
}

TEST_F(CloudTest, AutoUploadDaysAndTheGuard) {
  for (int64_t day : {6, 8, 31, 37}) cloud->check_auto_upload(day);
  EXPECT_EQ(cloud->last_upload_attempt_time(), 0);
  platform->simulate_network_error(true);
  cloud->check_auto_upload(7);
  EXPECT_EQ(cloud->last_upload_time(), 0) << "the upload failed";
  const int64_t attempt = cloud->last_upload_attempt_time();
  EXPECT_GT(attempt, 0) << "a failed upload still sets the guard";
  platform->simulate_network_error(false);
  clock.advance(4.0);
  cloud->check_auto_upload(7);
  EXPECT_EQ(cloud->last_upload_attempt_time(), attempt) << "within 5 s nothing is tried";
  clock.advance(1.0);
  cloud->check_auto_upload(7);
  EXPECT_GT(cloud->last_upload_time(), 0);
}

TEST_F(CloudTest, ABundleOfAnotherAccountIsRefused) {
  ASSERT_TRUE(get_bool(upload(), "ok"));
  const std::string path = MockPlatformAdapter::archive_path(
      SaveRepository::account_hash_for_account(platform->account()), "slot_01");
  Value bundle = *parse_json(*files::read_text(path));
  bundle["account_hash"] = std::string(32, 'a');
  files::write_text(path, compact_json(bundle));
  const Value refused = run([&](auto done) { cloud->download_archive("", "", done); });
  EXPECT_EQ(refused["code"], "invalid_argument");
  EXPECT_EQ(cloud->last_error(), "云端账本属于另一个 Tap 账号");

  platform->logout();
  EXPECT_EQ(upload()["code"], "not_logged_in") << "no account, no cloud";
}

}  // namespace
}  // namespace tv
