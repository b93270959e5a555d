#include "ui/gameplay/core/GameSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Env.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/SceneTree.h"
#include "engine/core/Timer.h"
#include "services/save/SaveRepository.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/GameSaveCodec.h"
#include "ui/gameplay/core/ISessionPlatform.h"
#include "ui/gameplay/core/ISessionRewards.h"

namespace tv {
namespace {

class FakePlatform : public ISessionPlatform {
 public:
  Value account = Value::object();
  bool cloud = false;
  std::vector<std::pair<std::string, Value>> events;
  Value current_account() const override { return account; }
  bool is_cloud_save_enabled() const override { return cloud; }
  void track_event(const std::string& name, const Value& properties) override {
    events.emplace_back(name, properties);
  }
};

class FakeRewards : public ISessionRewards {
 public:
  std::function<bool(const std::string&)> reward_check(const std::string&) const override {
    return [](const std::string&) { return false; };
  }
  void observe_command(const Value&, const Value&) override {}
  Value config_snapshot() const override {
    return Value{{"ads", Value{{"enabled", true}, {"rewarded_rewind_enabled", true}}}};
  }
};

// A temporary user folder, a stepped clock and a tree whose worker pool runs
// work at once but hands results back only on the frame's poll.
class GameSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("tolvash_session_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    previous_root_ = files::user_root();
    files::set_user_root(dir_.string());
    env::unset(GameSession::ASYNC_SAVE_DISABLE_ENV);
    env::unset(GameSession::CLOUD_SYNC_DISABLE_ENV);
    project_settings::set(GameSession::ASYNC_SAVE_SETTING, true);
    tree_.set_worker_pool(std::make_unique<WorkerPool>(0));
  }
  void TearDown() override {
    if (session_ != nullptr) tree_.root()->remove_child(session_);
    project_settings::erase(GameSession::ASYNC_SAVE_SETTING);
    env::unset(GameSession::ASYNC_SAVE_DISABLE_ENV);
    files::set_user_root(previous_root_);
    std::filesystem::remove_all(dir_);
  }

  GameSession& mount(FakePlatform* platform = nullptr) {
    auto session = std::make_unique<GameSession>();
    session->set_platform(platform);
    session_ = tree_.root()->add_child(std::move(session));
    return *session_;
  }

  void frame(double seconds) {
    clock_.advance(seconds);
    tree_.process_frame(seconds);
  }

  // What the hub emits after a settled command, in its order.
  void command(const std::string& type, bool success = true) {
    GameDataCenter* hub = session_->center();
    hub->command_dispatched.emit(Value{{"type", type}}, Value{{"success", success}});
    if (success) hub->state_changed.emit();
  }

  Value read_main(const std::string& path) { return SaveRepository::read_save_file(path); }

  std::filesystem::path dir_;
  std::string previous_root_;
  TestClock clock_;
  SceneTree tree_;
  GameSession* session_ = nullptr;
  FakePlatform platform;  // outlives the session (torn down first)
};

TEST_F(GameSessionTest, DebounceWritesOnceAfterTheLastChange) {
  GameSession& s = mount();
  ASSERT_NE(s.center(), nullptr);
  EXPECT_EQ(s.last_save_error(), "") << "a first launch is no save yet, not damage";
  command("farm.plant_crop");
  frame(0.3);
  command("farm.water_plot");
  frame(0.7);
  EXPECT_EQ(s.save_generation(), 0) << "0.7 s after the second change nothing is written yet";
  frame(0.1);
  EXPECT_EQ(s.save_generation(), 1);
  EXPECT_TRUE(s.write_in_flight()) << "the completion waits for the main thread's poll";
  frame(0.016);
  EXPECT_FALSE(s.write_in_flight());
  EXPECT_FALSE(s.is_dirty());
  const Value read = read_main(s.save_path());
  ASSERT_TRUE(get_bool(read, "ok"));
  EXPECT_EQ(get_int(read["save"], "version"), GameSaveCodec::SAVE_VERSION);
  frame(5.0);
  EXPECT_EQ(s.save_generation(), 1) << "a burst saves once";
}

TEST_F(GameSessionTest, ForcedSaveAfterTheNamedCommandKinds) {
  struct Row {
    const char* type;
    bool success;
    bool forced;
  };
  const std::vector<Row> rows = {
      {"calendar.advance_period", true, true},
      {"period.resume", true, true},
      {"mainline.advance_beat", true, true},
      {"run.rewind_checkpoint", true, true},
      {"story.select_branch_choice", true, true},
      {"story.mark_script_read", true, true},
      {"story.skip_script", true, true},
      {"story.complete_side_arc", true, true},
      {"story.advance", true, false},
      {"farm.plant_crop", true, false},
      {"calendarx.advance", true, false},
      {"calendar.advance_period", false, false},
  };
  GameSession& s = mount();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    frame(1.0);  // settle whatever the previous row started
    frame(0.016);
    const int64_t before = s.save_generation();
    command(row.type, row.success);
    EXPECT_EQ(s.save_generation() - before, row.forced ? 1 : 0);
    if (!row.forced && row.success) {
      EXPECT_FALSE(s.debounce_timer()->is_stopped());
    }
  }
}

TEST_F(GameSessionTest, StaleCompletionIsIgnoredAndChangeDuringWriteSavesOnceMore) {
  GameSession& s = mount();
  command("calendar.advance_day");  // forced: the background write starts now
  ASSERT_TRUE(s.write_in_flight());
  EXPECT_EQ(s.save_generation(), 1);
  ASSERT_TRUE(s.persist_current());  // waits for it, then writes itself
  EXPECT_EQ(s.save_generation(), 2);
  EXPECT_FALSE(s.write_in_flight());
  frame(0.016);
  EXPECT_EQ(s.last_save_error(), "");

  // A change while a write runs: exactly one more write after it completes.
  command("run.check");
  ASSERT_TRUE(s.write_in_flight());
  command("farm.plant_crop");
  frame(0.8);  // the poll completes the running write, then the debounce starts the next
  EXPECT_EQ(s.save_generation(), 4);
  frame(0.016);
  frame(0.016);
  EXPECT_FALSE(s.write_in_flight());
  EXPECT_FALSE(s.is_dirty());
  const int64_t settled = s.save_generation();
  EXPECT_EQ(settled, 4);
  frame(2.0);
  EXPECT_EQ(s.save_generation(), settled);
}

TEST_F(GameSessionTest, PendingAgainRunsAfterTheRunningWrite) {
  GameSession& s = mount();
  // Keep the completion from arriving: no frame until both changes are in.
  command("calendar.advance_day");
  ASSERT_TRUE(s.write_in_flight());
  command("mainline.step");  // forced, but a write runs: remembered
  EXPECT_EQ(s.save_generation(), 1);
  EXPECT_TRUE(s.is_dirty());
  frame(0.016);  // completion of the first, then the second starts
  EXPECT_EQ(s.save_generation(), 2);
  frame(0.016);
  EXPECT_FALSE(s.write_in_flight());
  EXPECT_FALSE(s.is_dirty());
}

TEST_F(GameSessionTest, FailedWritesRetryAfter5_15_30_30) {
  GameSession& s = mount();
  std::vector<std::string> failures;
  s.save_failed.connect([&](const std::string& m) { failures.push_back(m); });
  s.set_save_path("user://../outside/chapter1_save.json");  // refused by the repository
  command("calendar.advance_day");
  frame(0.016);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_FALSE(failures[0].empty());
  EXPECT_TRUE(s.is_dirty());
  for (double delay : {5.0, 15.0, 30.0, 30.0}) {
    SCOPED_TRACE(delay);
    EXPECT_NEAR(s.debounce_timer()->time_left(), delay, 0.05);
    const int64_t before = s.save_generation();
    frame(delay - 0.1);
    EXPECT_EQ(s.save_generation(), before);
    frame(0.1);
    frame(0.016);
    EXPECT_EQ(s.save_generation(), before + 1);
  }
  EXPECT_EQ(s.failure_streak(), 3);
  s.set_save_path(GameSession::DEFAULT_SLOT_SAVE_PATH);
  frame(30.0);
  frame(0.016);
  EXPECT_EQ(s.failure_streak(), 0);
  EXPECT_EQ(s.last_save_error(), "");
  EXPECT_FALSE(s.is_dirty());
}

TEST_F(GameSessionTest, DisabledAsyncSaveWritesSynchronouslyAndLogsOnlySync) {
  env::set(GameSession::ASYNC_SAVE_DISABLE_ENV, "");  // present with an empty value counts
  std::vector<std::string> lines;
  auto previous = log::set_sink([&](log::Level, const std::string& text) { lines.push_back(text); });
  GameSession& s = mount();
  EXPECT_FALSE(s.background_saving_enabled());
  command("farm.plant_crop");
  frame(0.8);
  EXPECT_FALSE(s.write_in_flight());
  EXPECT_EQ(s.save_generation(), 1);
  command("calendar.advance_day");
  EXPECT_EQ(s.save_generation(), 2);
  log::set_sink(previous);
  int sync = 0;
  for (const auto& line : lines) {
    EXPECT_EQ(line.find("reason=flush_async_main"), std::string::npos) << line;
    if (line.rfind("[PERF][SAVE] reason=flush_sync ok=true elapsed_ms=", 0) == 0) ++sync;
  }
  EXPECT_EQ(sync, 2);
}

TEST_F(GameSessionTest, PlaytimeAddsWholeSecondsAndLoadsBack) {
  GameSession& s = mount();
  for (int i = 0; i < 27; ++i) frame(0.1);
  ASSERT_TRUE(s.persist_current());
  Value read = read_main(s.save_path());
  EXPECT_EQ(get_int(read["save"]["state"], "playtime_seconds"), 2);
  EXPECT_EQ(get_int(read["save"]["state"], "updated_at"), static_cast<int64_t>(clock_.unix_time()));

  // A new session over the same folder resumes that save.
  tree_.root()->remove_child(session_);
  session_ = nullptr;
  GameSession& again = mount();
  EXPECT_EQ(get_string(again.last_load_result(), "title"), "账本续上");
  EXPECT_EQ(again.playtime_seconds(), 2);
  // The stamps live in the file only: the game itself does not depend on the clock of its save.
  for (const char* stamp : {"playtime_seconds", "updated_at"})
    EXPECT_FALSE(has(again.center()->state(), stamp)) << stamp;
  for (int i = 0; i < 15; ++i) frame(0.1);
  ASSERT_TRUE(again.persist_current());
  EXPECT_EQ(get_int(read_main(again.save_path())["save"]["state"], "playtime_seconds"), 3);
}

TEST_F(GameSessionTest, UnreadableOrRefusedSaveIsKeptAndThePlayerTold) {
  struct Row {
    const char* name;
    std::string text;
    const char* error;
    bool notice;
  };
  Value future = SaveRepository::ensure_save_envelope(
      Value{{"version", GameSaveCodec::SAVE_VERSION + 1}, {"state", Value{{"day", 3}}}});
  const std::vector<Row> rows = {
      {"not json", "{broken", "存档已损坏", true},
      {"future version", canonical_json(future), "这份账本的年代对不上，不能直接续写。", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove_all(dir_ / "saves");
    ASSERT_TRUE(files::make_dirs("user://saves/unbound/slot_01"));
    ASSERT_TRUE(files::write_text(GameSession::DEFAULT_SLOT_SAVE_PATH, row.text));
    GameSession& s = mount();
    EXPECT_EQ(s.last_save_error(), row.error);
    EXPECT_EQ(!s.load_notice().empty(), row.notice);
    ASSERT_NE(s.center(), nullptr);
    ASSERT_TRUE(s.persist_current());
    // The file the player could not load survives beside the new save.
    int kept = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir_ / "saves/unbound/slot_01")) {
      const std::string name = e.path().filename().string();
      if (name.find("corrupt") != std::string::npos || name.find("refused") != std::string::npos) ++kept;
    }
    EXPECT_EQ(kept, 1);
    tree_.root()->remove_child(session_);
    session_ = nullptr;
  }
}

// Found by attack: 100,000 entries in a save's milestone list took seconds to
// load and were all saved again. Only milestones the game names are kept.
TEST_F(GameSessionTest, UnknownMilestonesOfASaveAreNotSavedAgain) {
  Value record = GameSaveCodec::to_save(*GameDataCenter::new_chapter1());
  Value ids = Value::array({"survived_day_7"});
  for (int i = 0; i < 100000; ++i) ids.push_back("junk_" + std::to_string(i));
  record["achieved_milestones"] = ids;
  ASSERT_TRUE(get_bool(SaveRepository::write_save_file(GameSession::DEFAULT_SLOT_SAVE_PATH, record), "ok"));
  GameSession& s = mount();
  ASSERT_TRUE(s.persist_current());
  EXPECT_EQ(read_main(s.save_path())["save"]["achieved_milestones"], Value::array({"survived_day_7"}));
}

TEST_F(GameSessionTest, EveryGameTheSessionMakesPlaysUnderTheInstalledAdRules) {
  FakeRewards rewards;
  auto session = std::make_unique<GameSession>();
  session->set_rewards(&rewards);
  session_ = tree_.root()->add_child(std::move(session));
  const auto rewind_on = [&] {
    return get_bool(dict_ref(session_->center()->ads_config(), "ads"), "rewarded_rewind_enabled");
  };
  EXPECT_TRUE(rewind_on()) << "the boot game";
  session_->persist_current();
  session_->select_slot("slot_02");
  EXPECT_TRUE(rewind_on()) << "a new slot";
  session_->select_slot("slot_01");
  EXPECT_TRUE(rewind_on()) << "a saved game loaded again";
  tree_.root()->remove_child(session_);
  session_ = nullptr;

  GameSession& plain = mount();
  EXPECT_FALSE(get_bool(dict_ref(plain.center()->ads_config(), "ads"), "rewarded_rewind_enabled"))
      << "without an ad service every rewarded offer is off";
}

TEST_F(GameSessionTest, SlotSwitching) {
  GameSession& s = mount();
  int changes = 0;
  s.center_changed.connect([&](GameDataCenter*) { ++changes; });
  GameDataCenter* first = s.center();

  Value same = s.select_slot("slot_01");
  EXPECT_EQ(s.center(), first);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(get_string(same, "save_path"), GameSession::DEFAULT_SLOT_SAVE_PATH);

  Value second = s.select_slot("slot_02");
  EXPECT_TRUE(get_bool(second, "success"));
  EXPECT_EQ(get_string(second, "save_path"), "user://saves/unbound/slot_02/chapter1_save.json");
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(files::exists(GameSession::DEFAULT_SLOT_SAVE_PATH)) << "the slot left was saved";

  EXPECT_EQ(get_string(s.select_slot("slot_04"), "slot_id"), "slot_01");
  const Value rows = s.slot_summaries();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_TRUE(get_bool(rows[0], "exists"));
  EXPECT_TRUE(get_bool(rows[1], "exists"));
  EXPECT_FALSE(get_bool(rows[2], "exists"));

  // A custom path plays as slot 1 and is kept when slot 1 is chosen.
  s.set_save_path("user://custom/run.json");
  s.persist_current();
  const Value custom = s.slot_summaries();
  EXPECT_EQ(get_string(custom[0], "path"), "user://custom/run.json");
  EXPECT_TRUE(get_bool(custom[0], "exists"));
  EXPECT_EQ(get_string(custom[1], "path"), "");
  s.select_slot("slot_02");
  s.select_slot("slot_01");
  EXPECT_EQ(s.save_path(), "user://saves/unbound/slot_01/chapter1_save.json")
      << "leaving slot 1 for another slot leaves the custom path";
}

TEST_F(GameSessionTest, BindingAGuestGameToAnAccount) {
  GameSession& s = mount(&platform);
  ASSERT_TRUE(s.persist_current());
  const Value account = Value{{"logged_in", true}, {"open_id", "player-42"}};
  const std::string hash = SaveRepository::account_hash_for_account(account);
  EXPECT_TRUE(s.should_bind_on_login(hash));
  EXPECT_FALSE(s.should_bind_on_login("../../etc")) << "a malformed hash is no owner";

  // A login with a waiting guest game keeps playing it.
  platform.account = account;
  platform.account_changed.emit(account);
  EXPECT_EQ(s.save_path(), GameSession::DEFAULT_SLOT_SAVE_PATH);

  const Value bound = s.bind_unbound_to_account(hash);
  ASSERT_TRUE(get_bool(bound, "success")) << canonical_json(bound);
  const std::string target = get_string(bound, "save_path");
  EXPECT_EQ(target, "user://saves/tap_" + hash + "/slot_01/chapter1_save.json");
  EXPECT_TRUE(files::exists(target));
  EXPECT_TRUE(files::exists(GameSession::DEFAULT_SLOT_SAVE_PATH)) << "the guest file stays";
  EXPECT_EQ(files::exists(SaveRepository::backup_path_for(target)),
            files::exists(SaveRepository::backup_path_for(GameSession::DEFAULT_SLOT_SAVE_PATH)))
      << "the account gets a backup only when the guest had one";
  EXPECT_FALSE(s.should_bind_on_login(hash)) << "the account has its slot now";

  const Value reloaded = s.reload_active_slot();
  EXPECT_TRUE(get_bool(reloaded, "success"));
  EXPECT_EQ(s.save_path(), target);

  // A logout while on the account's slot 2 saves it and returns to the guest's slot 2.
  s.select_slot("slot_02");
  const std::string account_slot2 = s.save_path();
  platform.account = Value::object();
  platform.account_changed.emit(Value::object());
  EXPECT_TRUE(files::exists(account_slot2));
  EXPECT_EQ(s.save_path(), "user://saves/unbound/slot_02/chapter1_save.json");
}

TEST_F(GameSessionTest, OlderGuestFileStillOffersBindingAndRecoveryIsReportedBySlot) {
  const Value envelope =
      SaveRepository::ensure_save_envelope(Value{{"version", 12}, {"state", Value{{"day", 4}}}});
  ASSERT_TRUE(files::make_dirs("user://saves/unbound"));
  ASSERT_TRUE(files::write_text(SaveRepository::DEFAULT_SAVE_PATH, canonical_json(envelope)));
  // The good save is only a backup; the main file is damaged.
  ASSERT_TRUE(files::make_dirs("user://saves/unbound/slot_02"));
  const std::string slot2 = "user://saves/unbound/slot_02/chapter1_save.json";
  ASSERT_TRUE(files::write_text(SaveRepository::backup_path_for(slot2), canonical_json(envelope)));
  ASSERT_TRUE(files::write_text(slot2, "garbage"));

  GameSession& s = mount(&platform);
  // The older layout's file moved into slot 1 on start; binding still sees it.
  EXPECT_TRUE(s.should_bind_on_login(SaveRepository::account_hash_for_account(Value{{"open_id", "p"}})));
  s.select_slot("slot_02");
  EXPECT_EQ(get_int(s.center()->state(), "day"), 4);
  EXPECT_FALSE(s.load_notice().empty());
  ASSERT_EQ(platform.events.size(), 1u);
  EXPECT_EQ(platform.events[0].first, "save_recovered_from_backup");
  EXPECT_EQ(platform.events[0].second, (Value{{"slot_id", "slot_02"}}));
}

TEST_F(GameSessionTest, ThreadedWriteHandsBackOnTheFramePoll) {
  tree_.set_worker_pool(std::make_unique<WorkerPool>(2));
  GameSession& s = mount();
  command("calendar.advance_day");
  ASSERT_TRUE(s.write_in_flight());
  command("farm.plant_crop");  // the hub keeps changing while the worker writes its copy
  for (int i = 0; i < 400 && (s.write_in_flight() || s.is_dirty()); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    frame(0.05);
  }
  EXPECT_FALSE(s.write_in_flight());
  EXPECT_FALSE(s.is_dirty());
  EXPECT_EQ(s.save_generation(), 2);
  EXPECT_TRUE(get_bool(read_main(s.save_path()), "ok"));
}

}  // namespace
}  // namespace tv
