/*
 * Checks when a slot's save may go up to the cloud, when the player must be asked first, and when
 * an upload or download is refused. The fixture builds a scene tree with platform, session and
 * coordinator, then plays both devices: one helper edits the running game, another rewrites the
 * archive through the platform without telling the coordinator. Tests call the coordinator, then
 * compare its answer, the collected conflicts and a fresh archive listing, so a refusal counts
 * only if the archive is also unchanged. The mock platform has to answer before a call returns.
 * One test swaps in a back-end that holds its callbacks, to look at an upload that is still
 * waiting.
 */
#include "services/cloud/CloudSaveCoordinator.h"

#include <gtest/gtest.h>

#include "engine/core/Clock.h"
#include "engine/core/Env.h"
#include "engine/core/Files.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/SceneTree.h"
#include "engine/core/WorkerPool.h"
#include "services/save/SaveRepository.h"
#include "services/session/GameSession.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/GameSaveCodec.h"
#include "ui/platform/PlatformAdapter.h"
#include "ui/platform/PlatformResult.h"
#include "ui/platform/PlatformService.h"
#include "ui/platform/PlatformTestFolder.h"
#include "ui/platform/adapters/MockPlatformAdapter.h"

namespace tv {
namespace {

// A tree with the platform (mock, cloud on, logged in), the session and the coordinator.
struct CloudTest : ::testing::Test {
  // Declared before the tree, so the folder and the clock are destroyed after it.
  PlatformTestFolder folder;
  TestClock clock;
  SceneTree tree;
  // The tree owns these three nodes; the pointers are good only until TearDown removes the
  // children.
  PlatformService* platform = nullptr;
  GameSession* session = nullptr;
  CloudSaveCoordinator* cloud = nullptr;
  // One entry for each conflict_detected signal, in order. Tests check its size to tell a new
  // question to the player from a silent refusal.
  std::vector<Value> conflicts;

  void SetUp() override {
    env::set(GameSession::ASYNC_SAVE_DISABLE_ENV, "1");
    env::unset(CloudSaveCoordinator::CLOUD_SYNC_DISABLE_ENV);
    tree.set_worker_pool(std::make_unique<WorkerPool>(0));
    platform = tree.root()->add_child(
        std::make_unique<PlatformService>(PlatformConfig::Runtime{false, true},
                                          folder.write("platform.json", R"({"cloud_save_enabled": true})")));
    ASSERT_TRUE(get_bool(platform->initialize_after_privacy(), "ok"));
    // Nothing waits for or checks this login, so the mock must have finished it when the session
    // is given its platform below.
    platform->login(Value::array(), {});
    auto s = std::make_unique<GameSession>();
    s->set_platform(platform->session_platform());
    session = tree.root()->add_child(std::move(s));
    cloud = tree.root()->add_child(std::make_unique<CloudSaveCoordinator>());
    // Links the session to the coordinator, so saves and focus changes in the session can reach
    // the cloud without a test calling upload.
    session->set_cloud_sync(cloud);
    cloud->conflict_detected.connect([this](const Value& c) { conflicts.push_back(c); });
    ASSERT_NE(session->ensure_started(), nullptr);
  }
  void TearDown() override {
    // Children go in the reverse order of SetUp: the coordinator first, then the session, then the
    // platform that both work with.
    tree.root()->remove_child(cloud);
    tree.root()->remove_child(session);
    tree.root()->remove_child(platform);
    env::unset(GameSession::ASYNC_SAVE_DISABLE_ENV);
  }
  // Turns a callback call into a return value. op must call done before it returns, because the
  // callback writes to a local of this function. If done is not called, the answer is an empty
  // Value and the "ok" checks fail.
  Value run(const std::function<void(CloudSaveCoordinator::Done)>& op) {
    Value answer;
    op([&](const Value& r) { answer = r; });
    return answer;
  }
  // Without force the coordinator compares both sides first and may refuse; with force the local
  // save replaces the archive without that question.
  Value upload(bool force = false) {
    return run([&](auto done) { cloud->upload_local_to_cloud(force, Value::object(), done); });
  }
  // The day of the running game, not of the file; read_slot below reads what is on disk. A test
  // that needs both to agree has to check both.
  int64_t live_day() { return get_int(session->center()->state(), "day", 1); }
  Value read_slot() { return dict_ref(SaveRepository::read_save_file(session->save_path()), "save"); }
  // Another device's progress: the archive of slot 1 rewritten with a later day.
  void cloud_moves_on(int64_t day) {
    // Starts from the running game but changes only this copy, so live_day stays as it was. The
    // write goes straight to the platform, so the coordinator learns of the change only at its
    // next listing. Callers upload first, so that the archive to update exists.
    Value save = session->save_current();
    save["state"]["day"] = day;
    save["state"]["calendar_clock"]["absolute_day"] = day;
    // The archive's summary is built from the edited save, so a listing reports the new day. The
    // slot id is added by hand, since the summary is expected to name its slot.
    Value meta = SaveRepository::summary_from_save(SaveRepository::ensure_save_envelope(save));
    meta["slot_id"] = "slot_01";
    Value done;
    platform->update_archive("mock_cloud_slot_01", meta, save, [&](const Value& r) { done = r; });
    ASSERT_TRUE(get_bool(done, "ok")) << done.dump();
  }
  // Loads an edited copy of the running game back into the session. Despite the name it also
  // serves to go back, as from day 8 to day 1. A failed assertion here leaves only the helper, not
  // the calling test.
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
  // The archive has not changed since the first upload, so going from day 1 to day 3 is no
  // conflict.
  ASSERT_TRUE(get_bool(upload(), "ok"));
  EXPECT_TRUE(conflicts.empty());
  Value listed;
  platform->list_archives([&](const Value& r) { listed = r; });
  // Still one archive after two uploads: the second replaced the first instead of adding another.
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
  // From a common day 1 the cloud goes to 8 and local to 5. Both differ from the last sync, so the
  // higher day does not decide and the upload stops.
  local_moves_on(5);
  // Both moved: a conflict for the player, nothing overwritten.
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

// Only the cloud moved since the last sync (another device played on): the
// older local save never overwrites it, and the player is offered the newer
// one; also when another slot's archive is broken (it once failed the whole
// listing). A listing that fails refuses the upload: without it the slot's
// archive is unknown (the upload once went on and overwrote day 8 with day 1).
TEST_F(CloudTest, ANewerCloudSaveIsOfferedAndTakingItLoadsItIntoTheSlot) {
  const std::string slot3 = MockPlatformAdapter::archive_path(
      SaveRepository::account_hash_for_account(platform->account()), "slot_03");
  // arrange runs after the cloud has moved to day 8 and the conflicts are cleared; trigger makes
  // the call under test and returns its answer.
  struct Row {
    const char* name;
    std::function<void(CloudTest&)> arrange;
    std::function<Value(CloudTest&)> trigger;
    bool offered;  // false: refused without anything to offer
  } rows[] = {
      {"an upload", [](CloudTest&) {}, [](CloudTest& t) { return t.upload(); }, true},
      {"a comparison", [](CloudTest&) {},
       [](CloudTest& t) { return t.run([&](auto done) { t.cloud->sync_with_cloud(done); }); }, true},
      {"an upload while another slot's archive is broken",
       [&](CloudTest&) {
         ASSERT_TRUE(files::make_dirs(slot3.substr(0, slot3.rfind('/'))));
         ASSERT_TRUE(files::write_text(slot3, "{garbage"));
       },
       [](CloudTest& t) { return t.upload(); }, true},
      {"an upload after a failed listing", [](CloudTest& t) { t.platform->simulate_listing_error(true); },
       [](CloudTest& t) {
         const Value answer = t.upload();
         // Switched off again inside the trigger, because the loop lists the archives right
         // afterwards to see that day 8 is still there.
         t.platform->simulate_listing_error(false);
         return answer;
       },
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Forced, so each row starts with both sides agreeing on day 1, whatever the row before left
    // in the archive.
    ASSERT_TRUE(get_bool(upload(true), "ok"));
    cloud_moves_on(8);
    conflicts.clear();
    row.arrange(*this);
    const Value refused = row.trigger(*this);
    Value listed;
    platform->list_archives([&](const Value& r) { listed = r; });
    EXPECT_EQ(listed["data"]["archives"][0]["summary"]["day"], 8) << "nothing overwritten";
    if (!row.offered) {
      EXPECT_FALSE(get_bool(refused, "ok"));
      EXPECT_EQ(refused["code"], "network_error") << refused.dump();
      EXPECT_TRUE(conflicts.empty()) << "nothing known to offer";
      EXPECT_EQ(get_int(read_slot()["state"], "day"), 1) << "the local save stays";
      continue;
    }
    EXPECT_EQ(refused["code"], "user_cancelled");
    EXPECT_EQ(refused["message"], "云端存档比本地更新，未覆盖云端");
    ASSERT_EQ(conflicts.size(), 1u) << "the player is asked";
    EXPECT_EQ(conflicts[0]["local_summary"]["day"], 1);
    EXPECT_EQ(conflicts[0]["cloud_summary"]["day"], 8);

    // Accepting the offer must change both the running game and the slot's file; with only one
    // changed, the next save or the next start would bring day 1 back.
    const Value taken =
        run([&](auto done) { cloud->resolve_conflict_use_cloud(conflicts[0]["cloud_archive"], done); });
    ASSERT_TRUE(get_bool(taken, "ok")) << taken.dump();
    EXPECT_EQ(live_day(), 8);
    EXPECT_EQ(get_int(read_slot()["state"], "day"), 8) << "the slot's file holds the cloud save";
    // Taking the cloud save counts as a sync: an upload without force passes and the conflict
    // count stays at 1.
    EXPECT_TRUE(get_bool(upload(), "ok")) << "both sides agree again";
    EXPECT_EQ(conflicts.size(), 1u);
    local_moves_on(1);  // the next row starts from the first day again
  }
}

// A save at the size cap goes up and comes back whole: the bundle carries it
// twice, and the cloud reads what it holds. What the download could not read
// back is refused before it is sent. Found by attack: three uploads of a
// 16 MiB save answered ok and none could be read again.
TEST_F(CloudTest, ASaveAtItsCapRoundTripsAndABundleTooLargeToReadIsRefused) {
  // Both rows fill a save to the same size and both fit their file. Only the member holding the
  // padding differs, and with it the size of the bundle.
  struct Row {
    const char* name;
    const char* padded;  // the state's member that takes the room
    bool fits;
  } rows[] = {
      {"a save at the cap", "household_notes", true},
      {"a save whose guide record fills it", "guide_state", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Value save = session->save_current();
    save["state"].erase("household_notes");  // the room the row before took
    save["state"]["day"] = 4;
    save["state"]["calendar_clock"]["absolute_day"] = 4;
    // As large as a loaded game may be: its file within a few hundred bytes
    // of the cap, so the bundle is past twice the cap.
    Value& padding = std::string(row.padded) == "guide_state" ? save["state"]["guide_state"]["notes"]
                                                              : save["state"][row.padded];
    // Set to an empty string before measuring, so the member itself is already counted. Each 'n'
    // then adds one byte: if the record measures 1000 bytes here, the padding gets the cap minus
    // 1016, and the full record ends 16 bytes below the cap.
    padding = "";
    const int64_t room = GameSaveCodec::MAX_RECORD_BYTES - 16 -
                         GameSaveCodec::record_bytes(save["state"], save["achieved_milestones"]);
    padding = std::string(static_cast<size_t>(room), 'n');
    ASSERT_TRUE(get_bool(session->load_saved(save), "success"));
    ASSERT_TRUE(session->persist_current()) << "it fits its file";
    ASSERT_GT(*files::file_size(session->save_path()), SaveRepository::MAX_SAVE_BYTES - 400);
    // Listed before the upload, so the refused row can compare the whole listing and not just the
    // day.
    const Value before = run([&](auto done) { platform->list_archives(done); });
    const Value sent = upload(true);
    if (!row.fits) {
      EXPECT_FALSE(get_bool(sent, "ok"));
      EXPECT_EQ(get_string(sent, "message"), "云存档过大，无法上传");
      EXPECT_EQ(run([&](auto done) { platform->list_archives(done); })["data"], before["data"])
          << "the archive stays as it was";
      continue;
    }
    ASSERT_TRUE(get_bool(sent, "ok")) << sent.dump();
    // Moves the running game off day 4, so that the day 4 expected below can only come from the
    // download.
    local_moves_on(2);
    const Value fetched = run([&](auto done) { cloud->download_archive("", "", done); });
    ASSERT_TRUE(get_bool(fetched, "ok")) << fetched.dump();
    EXPECT_EQ(live_day(), 4);
    EXPECT_EQ(get_string(session->center()->state(), row.padded).size(), static_cast<size_t>(room));
  }
}

TEST_F(CloudTest, DecliningANewerCloudSaveKeepsLocalAndAsksAgainOnlyWhenItChanges) {
  ASSERT_TRUE(get_bool(upload(), "ok"));
  cloud_moves_on(8);
  ASSERT_FALSE(get_bool(upload(), "ok"));
  ASSERT_EQ(conflicts.size(), 1u);
  // Declining is remembered for this state of the archive. Uploads at local day 1 and day 2 are
  // still refused but add no conflict; only the archive's change to day 10 raises the count to 2.
  cloud->dismiss_conflict(conflicts[0]["cloud_archive"]);
  EXPECT_EQ(live_day(), 1) << "local kept";
  // The automatic uploads come after every save: the same archive is not offered again.
  const Value again = upload();
  EXPECT_EQ(again["code"], "user_cancelled");
  EXPECT_EQ(conflicts.size(), 1u);
  local_moves_on(2);
  EXPECT_EQ(upload()["code"], "user_cancelled") << "never overwritten, however the local save moves";
  EXPECT_EQ(conflicts.size(), 1u);
  Value listed;
  platform->list_archives([&](const Value& r) { listed = r; });
  EXPECT_EQ(listed["data"]["archives"][0]["summary"]["day"], 8);
  // The cloud moves on once more: that is a new question.
  cloud_moves_on(10);
  EXPECT_FALSE(get_bool(upload(), "ok"));
  ASSERT_EQ(conflicts.size(), 2u);
  EXPECT_EQ(conflicts[1]["cloud_summary"]["day"], 10);
}

TEST_F(CloudTest, AutoUploadDaysAndTheGuard) {
  // 7 and 14 are upload days, as used below. These include the neighbours 6 and 8, to catch a rule
  // that is off by one.
  for (int64_t day : {6, 8, 31, 37}) cloud->check_auto_upload(day);
  Value listed;
  platform->list_archives([&](const Value& r) { listed = r; });
  EXPECT_TRUE(listed["data"]["archives"].empty()) << "no upload on those days";
  platform->simulate_network_error(true);
  cloud->check_auto_upload(7);
  EXPECT_EQ(cloud->last_upload_time(), 0) << "the upload failed";
  platform->simulate_network_error(false);
  // The clock has not moved since the failure, so this passes only because the 5 s guard starts
  // from a good upload and not from an attempt.
  cloud->check_auto_upload(7);
  const int64_t first = cloud->last_upload_time();
  EXPECT_GT(first, 0) << "a failed upload is tried again at once";
  // 4 s after the good upload is too early; one more second makes exactly 5, which is enough. Day
  // 14 is an upload day in both calls, so only the time decides.
  clock.advance(4.0);
  cloud->check_auto_upload(14);
  EXPECT_EQ(cloud->last_upload_time(), first) << "within 5 s of a good upload nothing is tried";
  clock.advance(1.0);
  cloud->check_auto_upload(14);
  EXPECT_GT(cloud->last_upload_time(), first);
}

// A back-end whose cloud calls wait until the test answers them, as the plugin's do.
class HeldCloudAdapter final : public PlatformAdapter {
 public:
  // The list belongs to the test, which answers the calls through it by index.
  explicit HeldCloudAdapter(std::vector<Done>* held) : held_(held) {}
  void setup(const Value&) override {}
  bool is_available() const override { return true; }
  Value initialize(const Value&) override { return PlatformResult::ok(); }
  // Login answers at once, so that only archive calls wait.
  void login(const Value&, Done done) override {
    done(PlatformResult::ok("完成", Value{{"logged_in", true}, {"open_id", "held_open_id"}}));
  }
  Value get_current_account() override { return PlatformResult::ok(); }
  Value logout() override { return PlatformResult::ok(); }
  Value start_compliance(const std::string&) override { return PlatformResult::ok(); }
  Value get_compliance_status() override { return PlatformResult::ok(); }
  Value open_rep_url(const std::string&) override { return PlatformResult::ok(); }
  Value set_analytics_user(const std::string&) override { return PlatformResult::ok(); }
  Value clear_analytics_user() override { return PlatformResult::ok(); }
  Value track_event(const std::string&, const Value&) override { return PlatformResult::ok(); }
  // All five archive calls push to the same list and drop their arguments. The test can tell them
  // apart only by their order.
  void create_archive(const Value&, const Value&, Done done) override { held_->push_back(std::move(done)); }
  void list_archives(Done done) override { held_->push_back(std::move(done)); }
  void download_archive(const std::string&, const std::string&, Done done) override {
    held_->push_back(std::move(done));
  }
  void update_archive(const std::string&, const Value&, const Value&, Done done) override {
    held_->push_back(std::move(done));
  }
  void delete_archive(const std::string&, Done done) override { held_->push_back(std::move(done)); }
  std::string adapter_name() const override { return "held"; }

 private:
  std::vector<Done>* held_;
};

TEST(CloudWaitTest, AnUploadWaitingForThePlatformIsNotStartedTwiceAndAFailedOneIsRetriedAtOnce) {
  env::set(GameSession::ASYNC_SAVE_DISABLE_ENV, "1");
  PlatformTestFolder folder;
  TestClock clock;
  SceneTree tree;
  std::vector<PlatformAdapter::Done> held;
  auto service = std::make_unique<PlatformService>(
      PlatformConfig::Runtime{true, false},
      folder.write("platform.json", R"({"profile": "editor_dev", "cloud_save_enabled": true,
                                        "privacy_gate_enabled": false, "tap_client_id": "id",
                                        "tap_client_token": "token"})"));
  service->set_android_adapter_factory([&held] { return std::make_unique<HeldCloudAdapter>(&held); });
  PlatformService* platform = tree.root()->add_child(std::move(service));
  ASSERT_TRUE(get_bool(platform->initialize_after_privacy(), "ok"));
  platform->login(Value::array(), {});
  auto s = std::make_unique<GameSession>();
  s->set_platform(platform->session_platform());
  GameSession* session = tree.root()->add_child(std::move(s));
  // Not handed to the session here, unlike in the fixture, so the uploads counted below come from
  // the direct check_auto_upload calls.
  auto* cloud = tree.root()->add_child(std::make_unique<CloudSaveCoordinator>());
  ASSERT_NE(session->ensure_started(), nullptr);

  cloud->check_auto_upload(7);
  ASSERT_EQ(held.size(), 1u) << "the upload lists the archives first";
  EXPECT_EQ(cloud->uploads_waiting(), 1);
  cloud->check_auto_upload(7);
  EXPECT_EQ(held.size(), 1u) << "the upload on its way carries this day's save";
  held[0](PlatformResult::ok("完成", Value{{"archives", Value::array()}}));
  ASSERT_EQ(held.size(), 2u) << "then creates the slot's archive";
  // The failure ends the waiting upload and leaves the upload time at 0, so neither the waiting
  // check nor the 5 s guard stops the next try. The third held call is that try's new listing.
  held[1](PlatformResult::fail(PlatformResult::NETWORK_ERROR, "网络不通"));
  EXPECT_EQ(cloud->uploads_waiting(), 0);
  EXPECT_EQ(cloud->last_upload_time(), 0);
  cloud->check_auto_upload(7);
  EXPECT_EQ(held.size(), 3u) << "a failed upload is tried again at once";

  // The third call is still unanswered here; its callback is dropped with the list and never run.
  tree.root()->remove_child(cloud);
  tree.root()->remove_child(session);
  tree.root()->remove_child(platform);
  env::unset(GameSession::ASYNC_SAVE_DISABLE_ENV);
}

TEST_F(CloudTest, ABundleOfAnotherAccountIsRefused) {
  ASSERT_TRUE(get_bool(upload(), "ok"));
  const std::string path = MockPlatformAdapter::archive_path(
      SaveRepository::account_hash_for_account(platform->account()), "slot_01");
  Value bundle = *parse_json(*files::read_text(path));
  // The file stays under the right account's path, so the refusal has to come from the hash inside
  // the bundle.
  bundle["account_hash"] = std::string(32, 'a');
  files::write_text(path, compact_json(bundle));
  const Value refused = run([&](auto done) { cloud->download_archive("", "", done); });
  EXPECT_EQ(refused["code"], "invalid_argument");
  EXPECT_EQ(cloud->last_error(), "云端账本属于另一个 Tap 账号");

  platform->logout();
  EXPECT_EQ(upload()["code"], "not_logged_in") << "no account, no cloud";
}

// A slot whose save could not be read for its lock (a second instance holds
// it) plays a stand-in: that is nobody's game, and it never goes to the cloud,
// neither asked for nor when the app loses focus.
TEST_F(CloudTest, AStandInForAHeldSlotNeverGoesToTheCloud) {
  const std::string slot2 = SaveRepository::slot_save_path_for_account(platform->account(), "slot_02");
  Value save = session->save_current();
  save["state"]["day"] = 6;
  // A good save is written before the lock is taken, so the lock is the only reason the slot
  // cannot be read.
  ASSERT_TRUE(get_bool(SaveRepository::write_save_file(slot2, save), "ok"));
  // Kept in a local to the end of the test, so the slot stays locked through the upload and the
  // loss of focus.
  files::LockAttempt held = files::lock_file(files::globalize(SaveRepository::lock_path_for(slot2)), 0);
  ASSERT_NE(held.lock, nullptr);
  session->select_slot("slot_02");
  ASSERT_TRUE(session->slot_held_back());
  // Even a forced upload is refused: force skips the question about a newer archive, not the check
  // that the slot's own save was loaded.
  const Value refused = upload(true);
  EXPECT_FALSE(get_bool(refused, "ok"));
  EXPECT_EQ(get_string(refused, "message"), "本地存档尚未载入，暂不上传");
  session->on_focus_lost();
  Value listed;
  platform->list_archives([&](const Value& r) { listed = r; });
  EXPECT_TRUE(CloudSaveCoordinator::archive_for_slot(listed["data"]["archives"], "slot_02").empty())
      << "nothing of slot 2 went up";
}

}  // namespace
}  // namespace tv
