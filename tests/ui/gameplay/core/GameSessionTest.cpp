#include "services/session/GameSession.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Env.h"
#include "engine/core/Files.h"
#include "engine/core/LockFixtures.h"
#include "engine/core/Log.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/SceneTree.h"
#include "engine/core/Timer.h"
#include "services/save/SaveRepository.h"
#include "services/session/ISessionCloudSync.h"
#include "services/session/ISessionPlatform.h"
#include "services/session/ISessionRewards.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/GameSaveCodec.h"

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

class FakeCloud : public ISessionCloudSync {
 public:
  int calls = 0;
  void check_auto_upload(int64_t) override { ++calls; }
  void upload_local_to_cloud(bool) override { ++calls; }
  void clear_account_cache() override { ++calls; }
};

// Room for one service that a test destroys in place. Its bytes are then
// scribbled over, as a reused heap would, so a call that still reaches the
// gone service crashes instead of passing by luck.
template <class T>
class Doomed {
 public:
  Doomed() { new (bytes_) T(); }
  ~Doomed() {
    if (alive_) get()->~T();
  }
  T* get() { return std::launder(reinterpret_cast<T*>(bytes_)); }
  T* operator->() { return get(); }
  void destroy() {
    get()->~T();
    alive_ = false;
    std::memset(bytes_, 0xA5, sizeof bytes_);
  }

 private:
  alignas(T) unsigned char bytes_[sizeof(T)];
  bool alive_ = true;
};

Value rest_command() { return Value{{"type", "survival.execute_action"}, {"action_id", "rest_conserve"}}; }
// The night's rest of a player: the waking story first, which the rest waits for.
Value rest_a_night(GameDataCenter* hub) {
  hub->dispatch(Value{{"type", "mainline.consume_story"}});
  return hub->dispatch(rest_command());
}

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

// Every way the slot's lock can be out of reach, through the repository and
// the session: a save and a load either go through or refuse with a message
// within their bounded wait, and the start never waits on the lock for long.
// A held slot is not taken for an empty one: the session plays a stand-in,
// writes nothing over it and loads it once it is free. The old lock waited
// for ever on a holder (the game did not start) and skipped a lock file it
// could not write.
TEST_F(GameSessionTest, ALockedSlotIsNeverWaitedOnForLongNorWrittenWithoutItsLock) {
  namespace lf = lock_fixtures;
  const std::string slot = GameSession::DEFAULT_SLOT_SAVE_PATH;
  const std::string slot_dir = (dir_ / "saves/unbound/slot_01").string();
  const std::string lock_file = files::globalize(SaveRepository::lock_path_for(slot));
  auto record = [](int64_t day) {
    auto hub = GameDataCenter::new_chapter1();
    Value r = GameSaveCodec::to_save(*hub);
    r["state"]["day"] = day;
    r["state"]["calendar_clock"]["absolute_day"] = day;
    return r;
  };
  const Value day5 = record(5), day7 = record(7);
  // How long a start takes here when nothing stands in its way.
  double plain_start = 0;
  {
    ASSERT_TRUE(get_bool(SaveRepository::write_save_file(slot, day5), "ok"));
    GameSession free_session;
    plain_start = lf::seconds_of([&] { free_session.ensure_started(); });
  }
  struct Row {
    const char* name;
    std::function<std::string()> arrange;  // "" when the row can be played here
    bool without_permissions;              // played by a user for whom file permissions hold
    const char* write_refusal;             // nullptr: the write goes through
    bool read_refused;
    bool waits;  // the save's and load's whole wait passes first
  };
  std::unique_ptr<files::LockAttempt> holder;
  std::unique_ptr<lf::Immutable> flag;
  const std::vector<Row> rows = {
      {"held by another instance",
       [&] {
         holder = std::make_unique<files::LockAttempt>(files::lock_file(lock_file, 0));
         return holder->lock ? std::string() : std::string("could not hold it");
       },
       false, SaveRepository::MSG_SLOT_BUSY, true, true},
      {"an immutable lock file",
       [&] {
         flag = std::make_unique<lf::Immutable>(lock_file);
         return flag->on() ? std::string() : std::string("the immutable flag cannot be set here");
       },
       false, nullptr, false, false},
      {"a lock file its user may only read",
       [&] { return ::chmod(lock_file.c_str(), 0444) == 0 ? std::string() : std::string("no chmod"); }, true,
       nullptr, false, false},
      {"a slot folder that takes no new file",
       [&] {
         files::remove_file(lock_file);
         return ::chmod(slot_dir.c_str(), 0555) == 0 ? std::string() : std::string("no chmod");
       },
       true, SaveRepository::MSG_LOCK_UNAVAILABLE, false, false},
      {"a missing slot folder",
       [&] {
         std::filesystem::remove_all(slot_dir);
         return std::string();
       },
       false, nullptr, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove_all(dir_ / "saves");
    ASSERT_TRUE(get_bool(SaveRepository::write_save_file(slot, day5), "ok"));
    // Played as another user (root ignores permissions), that user must reach
    // and write the folders; the lock file stays root's.
    if (::geteuid() == 0) {
      const uid_t owner = row.without_permissions ? lf::NOBODY : 0;
      for (std::filesystem::path p = slot_dir; p != dir_.parent_path(); p = p.parent_path())
        ASSERT_EQ(::chown(p.c_str(), owner, static_cast<gid_t>(-1)), 0);
      for (const auto& e : std::filesystem::directory_iterator(slot_dir))
        ASSERT_EQ(::chown(e.path().c_str(), owner, static_cast<gid_t>(-1)), 0);
      ASSERT_EQ(::chown(lock_file.c_str(), 0, static_cast<gid_t>(-1)), 0);
    }
    const std::string why_not = row.arrange();
    if (!why_not.empty()) {
      std::cout << "[ SKIPPED ROW ] " << row.name << ": " << why_not << "\n";
      continue;
    }
    const bool missing = !std::filesystem::exists(slot_dir);
    auto play = [&]() -> std::string {
      std::string failed;
      auto check = [&failed](bool ok, const std::string& what) {
        if (!ok) failed += what + "; ";
      };
      auto bounded = [&](double took, const char* what) {
        if (row.waits) check(took >= SaveRepository::LOCK_WAIT_SECONDS, std::string(what) + " gave up early");
        check(took < SaveRepository::LOCK_WAIT_SECONDS + 2.0,
              std::string(what) + " waited " + std::to_string(took) + " s");
      };
      Value written, read;
      bounded(lf::seconds_of([&] { written = SaveRepository::write_save_file(slot, day7); }), "the save");
      check(get_bool(written, "ok") == (row.write_refusal == nullptr), "save: " + canonical_json(written));
      if (row.write_refusal != nullptr)
        check(get_string(written, "message") == row.write_refusal,
              "save message " + get_string(written, "message"));
      bounded(lf::seconds_of([&] { read = SaveRepository::read_save_file(slot); }), "the load");
      check(get_bool(read, "ok") != row.read_refused, "load: " + get_string(read, "message"));
      if (row.read_refused) check(!get_string(read, "message").empty(), "a refused load says why");
      if (get_bool(read, "ok"))
        check(get_int(read["save"]["state"], "day") == (row.write_refusal == nullptr ? 7 : 5),
              "the day read");

      GameSession session;
      const double took = lf::seconds_of([&] { session.ensure_started(); });
      check(took < plain_start + GameSession::START_LOCK_WAIT_SECONDS + 1.0,
            "the start took " + std::to_string(took) + " s");
      check(session.center() != nullptr, "a game to play");
      check(session.slot_held_back() == row.read_refused, "held back");
      if (row.read_refused) {
        const Value& told = session.last_load_result();
        check(get_bool(told, "blocked") && get_string(told, "title") == GameSession::HELD_TITLE,
              "the player is told: " + canonical_json(told));
        check(!session.persist_current(), "the stand-in is never saved");
      } else if (!missing || row.write_refusal == nullptr) {
        check(get_int(session.center()->state(), "day") == (row.write_refusal == nullptr ? 7 : 5),
              "the start loads the slot");
      }
      return failed;
    };
    EXPECT_EQ(row.without_permissions ? lf::where_permissions_hold(play) : play(), "");
    if (holder) {
      // Held, nothing was written over it; free again, the next start loads it.
      EXPECT_EQ(get_int(dict_ref(files::read_text(slot).has_value() ? *parse_json(*files::read_text(slot))
                                                                    : Value::object(),
                                 "state"),
                        "day"),
                5);
      GameSession waiting;
      waiting.ensure_started();
      EXPECT_TRUE(waiting.slot_held_back());
      holder.reset();
      // Free again: the next save first loads the slot, and writes that game, not the stand-in.
      EXPECT_TRUE(waiting.persist_current());
      EXPECT_FALSE(waiting.slot_held_back());
      EXPECT_EQ(get_int(waiting.center()->state(), "day"), 5) << "loaded once free";
      EXPECT_TRUE(get_bool(waiting.last_load_result(), "success"));
      EXPECT_EQ(get_int(read_main(slot)["save"]["state"], "day"), 5) << "nothing lost";
    }
    flag.reset();
    ::chmod(slot_dir.c_str(), 0755);
    ::chmod(lock_file.c_str(), 0644);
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
  // The guest played: the night's rest took the household into day 2.
  ASSERT_TRUE(get_bool(rest_a_night(s.center()), "success"));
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

TEST_F(GameSessionTest, OnlyAGuestGameWithRealProgressWaitsForBinding) {
  const std::string hash = SaveRepository::account_hash_for_account(Value{{"open_id", "player-42"}});
  const std::unique_ptr<GameDataCenter> hub = GameDataCenter::new_chapter1();
  const Value fresh = hub->state();
  auto with = [&](std::initializer_list<std::pair<const char*, Value>> changes) {
    Value state = fresh;
    for (const auto& [key, value] : changes) state[key] = value;
    return state;
  };
  const Value played = Value::array({Value{{"type", "farm.select_plot"}, {"day", 1}, {"success", true}}});
  const Value refused = Value::array({Value{{"type", "farm.harvest_plot"}, {"day", 1}, {"success", false}}});
  struct Row {
    const char* name;
    Value state;  // null: no guest file
    bool waits;
  } rows[] = {
      {"no guest file", Value(nullptr), false},
      {"opened and never played", fresh, false},
      {"only refused commands", with({{"action_log", refused}}), false},
      {"a played command", with({{"action_log", played}}), true},
      {"a day past the first", with({{"day", 4}, {"action_log", Value::array()}}), true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove_all(dir_ / "saves");
    if (!row.state.is_null()) {
      Value record = GameSaveCodec::to_save(*hub);
      record["state"] = row.state;
      ASSERT_TRUE(
          get_bool(SaveRepository::write_save_file(GameSession::DEFAULT_SLOT_SAVE_PATH, record), "ok"));
    }
    EXPECT_EQ(GameSession::holds_played_progress(row.state), row.waits);
    GameSession& s = mount(&platform);
    EXPECT_EQ(s.should_bind_on_login(hash), row.waits);
    tree_.root()->remove_child(session_);
    session_ = nullptr;
  }
}

TEST_F(GameSessionTest, ANewPlayersFirstSignInGoesStraightToTheAccountsSlot) {
  GameSession& s = mount(&platform);
  ASSERT_FALSE(files::exists(GameSession::DEFAULT_SLOT_SAVE_PATH));
  const Value account = Value{{"logged_in", true}, {"open_id", "player-42"}};
  platform.account = account;
  platform.account_changed.emit(account);
  EXPECT_EQ(s.save_path(), SaveRepository::slot_save_path_for_account(account, "slot_01"))
      << "the untouched first-launch game waits for no binding";
  EXPECT_FALSE(s.should_bind_on_login(SaveRepository::account_hash_for_account(account)));
  // A guest who played is kept, though: the game goes to its file before the account's is opened.
  platform.account = Value::object();
  platform.account_changed.emit(Value::object());
  ASSERT_TRUE(get_bool(rest_a_night(s.center()), "success"));
  const Value other = Value{{"logged_in", true}, {"open_id", "player-43"}};
  platform.account = other;
  platform.account_changed.emit(other);
  EXPECT_EQ(s.save_path(), GameSession::DEFAULT_SLOT_SAVE_PATH) << "the played guest game waits for binding";
  EXPECT_EQ(get_int(read_main(GameSession::DEFAULT_SLOT_SAVE_PATH)["save"]["state"], "day"), 2);
}

TEST_F(GameSessionTest, ServicesThatGoFirstAreNeverTouchedAgain) {
  const Value account = Value{{"logged_in", true}, {"open_id", "player-42"}};
  struct Row {
    const char* name;
    bool platform_first, others_first;
  } rows[] = {
      {"the session goes first", false, false},
      {"the platform goes first", true, true},
      {"the cloud and the ad service go first", false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove_all(dir_ / "saves");
    Doomed<FakePlatform> gone_platform;
    Doomed<FakeCloud> gone_cloud;
    Doomed<FakeRewards> gone_rewards;
    gone_platform->cloud = true;
    gone_platform->account = account;
    GameSession& s = mount(gone_platform.get());
    s.set_cloud_sync(gone_cloud.get());
    s.set_rewards(gone_rewards.get());
    if (row.platform_first) gone_platform.destroy();
    if (row.others_first) {
      gone_cloud.destroy();
      gone_rewards.destroy();
    }
    if (row.platform_first) {
      EXPECT_EQ(s.current_account_hash(), "") << "a gone platform is no platform";
      EXPECT_FALSE(s.cloud_save_enabled());
    } else {
      EXPECT_EQ(s.current_account_hash(), SaveRepository::account_hash_for_account(account));
    }
    // Play, save, lose focus and see the account change: the session goes on alone.
    EXPECT_TRUE(get_bool(rest_a_night(s.center()), "success"));
    EXPECT_TRUE(s.persist_current());
    s.on_focus_lost();
    if (!row.platform_first) gone_platform->account_changed.emit(Value::object());
    if (!row.others_first) {
      EXPECT_GT(gone_cloud->calls, 0) << "a live coordinator is still used";
    }
    tree_.root()->remove_child(session_);
    session_ = nullptr;
    if (!row.platform_first) gone_platform->account_changed.emit(account);  // nobody listens any more
  }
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

// A backup standing in for a main file: a damaged main file and a missing one
// are told to the player in their own words.
TEST_F(GameSessionTest, AMissingMainFileIsNotCalledDamaged) {
  const Value envelope =
      SaveRepository::ensure_save_envelope(Value{{"version", 13}, {"state", Value{{"day", 4}}}});
  const std::string slot2 = "user://saves/unbound/slot_02/chapter1_save.json";
  struct Case {
    const char* main;  // nullptr: no main file
    const char* notice;
  } cases[] = {
      {nullptr, GameSession::NOTICE_RECOVERED_MISSING},
      {"garbage", GameSession::NOTICE_RECOVERED},
  };
  GameSession& s = mount();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.notice);
    s.select_slot("slot_01");  // leaving slot 2 saves it: its files are laid after
    ASSERT_TRUE(files::make_dirs("user://saves/unbound/slot_02"));
    files::remove_file(slot2);
    ASSERT_TRUE(files::write_text(SaveRepository::backup_path_for(slot2), canonical_json(envelope)));
    if (c.main != nullptr) {
      ASSERT_TRUE(files::write_text(slot2, c.main));
    }
    s.select_slot("slot_02");
    EXPECT_EQ(get_int(s.center()->state(), "day"), 4);
    EXPECT_EQ(s.load_notice(), c.notice);
  }
}

TEST_F(GameSessionTest, ThreadedWriteHandsBackOnTheFramePoll) {
  tree_.set_worker_pool(std::make_unique<WorkerPool>(2));
  GameSession& s = mount();
  command("calendar.advance_day");
  ASSERT_TRUE(s.write_in_flight());
  command("farm.plant_crop");  // the hub keeps changing while the worker writes its copy
  // Waits on the worker, however slow or busy the machine: the limit is only there to end a hung write.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while ((s.write_in_flight() || s.is_dirty()) && std::chrono::steady_clock::now() < give_up) {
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
