// A child process saves in a loop while the parent kills it with SIGKILL at
// random moments (fixed seed). After every kill the slot must still load a
// valid game: the last save the child reported done, or the one it was in the
// middle of, never a cut-short file and never an older one.
//
// TOLVASH_CRASH_KILLS sets the number of kills (default 100; scripts/stress.sh
// runs 1000); a tenth of them, at least 10, cut the session's saves and the
// runner's first save into an empty slot each.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "ReliabilityHarness.h"
#include "cli/CliRunner.h"
#include "engine/core/Files.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/Random.h"
#include "services/save/SaveFileOps.h"
#include "services/save/SaveRepository.h"
#include "services/session/GameSession.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/GameSaveCodec.h"

namespace tv {
namespace {

namespace fs = std::filesystem;
constexpr const char* kSlotPath = "user://saves/unbound/slot_01/chapter1_save.json";

// The child reports progress as fixed-size little records on a pipe.
struct Report {
  int64_t kind;   // 0 started, 1 a write finished ok, 2 a write failed
  int64_t value;  // the counter (or clock ticks) of that write
};

void send(int fd, Report report) {
  ssize_t ignored = ::write(fd, &report, sizeof report);
  (void)ignored;
}

// Drains what the child managed to say before it died.
std::vector<Report> drain(int fd) {
  std::vector<Report> reports;
  Report report{};
  while (::read(fd, &report, sizeof report) == static_cast<ssize_t>(sizeof report)) reports.push_back(report);
  return reports;
}

// Waits for the child's "started" record (blocking read), so kills land in
// the write loop rather than in start-up.
bool wait_started(int fd) {
  Report report{};
  return ::read(fd, &report, sizeof report) == static_cast<ssize_t>(sizeof report) && report.kind == 0;
}

// State n: a real new game with a counter and padding that grows and shrinks,
// so files of different sizes replace each other.
Value state_for(const Value& base, int64_t n) {
  Value state = base;
  state["reliability_counter"] = n;
  Value padding = Value::array();
  const int64_t rows = (n * 37) % 150;
  for (int64_t i = 0; i < rows; ++i)
    padding.push_back("账本第" + std::to_string(n) + "页第" + std::to_string(i) + "行");
  state["reliability_padding"] = std::move(padding);
  return state;
}

Value record_for(const Value& base, int64_t n) {
  return Value{{"version", GameSaveCodec::SAVE_VERSION},
               {"state", state_for(base, n)},
               {"achieved_milestones", Value::array()},
               {"run_checkpoints", Value::object()}};
}

struct Child {
  pid_t pid = -1;
  int fd = -1;
};

template <typename Body>
Child spawn(Body body) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    body(fds[1]);
    ::_exit(0);
  }
  ::close(fds[1]);
  return {pid, fds[0]};
}

void kill_after(const Child& child, int64_t delay_us) {
  std::this_thread::sleep_for(std::chrono::microseconds(delay_us));
  ::kill(child.pid, SIGKILL);
  int status = 0;
  ::waitpid(child.pid, &status, 0);
}

// Microseconds one write of a mid-sized state takes here.
int64_t measure_write_us(const Value& base) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 1; i <= 5; ++i) SaveRepository::write_save_file(kSlotPath, record_for(base, 200 + i));
  const auto elapsed = std::chrono::steady_clock::now() - start;
  return std::max<int64_t>(100, std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() / 5);
}

TEST(SaveCrashTest, KilledWritesNeverLoseTheLastSaveNorLoadAPartialFile) {
  reliability::ScratchUserDir scratch("crash_repo");
  const Value base = GameDataCenter::new_chapter1()->state();
  const int64_t kills = reliability::env_count("TOLVASH_CRASH_KILLS", 100);
  const int64_t write_us = measure_write_us(base);

  ASSERT_TRUE(get_bool(SaveRepository::write_save_file(kSlotPath, record_for(base, 0)), "ok"));
  int64_t on_disk = 0;  // the counter the slot holds, verified after each kill
  auto judge_hub = GameDataCenter::new_chapter1();
  SeededRng rng(20261231);
  int64_t advanced = 0, recovered = 0;
  // Kills land within about three writes; on a loaded machine a write takes
  // longer than measured, so a round that cut no write at all widens the next.
  const int64_t base_window_us = 3 * write_us;
  int64_t window_us = base_window_us;

  for (int64_t round = 0; round < kills; ++round) {
    const int64_t from = on_disk;
    Child child = spawn([&](int fd) {
      send(fd, {0, from});
      for (int64_t n = from + 1; n < from + 100000; ++n) {
        const Value written = SaveRepository::write_save_file(kSlotPath, record_for(base, n));
        send(fd, {get_bool(written, "ok") ? 1 : 2, n});
      }
    });
    ASSERT_GT(child.pid, 0) << "fork failed";
    ASSERT_TRUE(wait_started(child.fd));
    kill_after(child, rng.randi_range(0, window_us));
    int64_t done = from;
    for (const Report& r : drain(child.fd)) {
      ASSERT_NE(r.kind, 2) << "round " << round << ": write " << r.value << " failed without a crash";
      if (r.kind == 1) done = r.value;
    }
    ::close(child.fd);

    const Value read = SaveRepository::read_save_file(kSlotPath);
    ASSERT_TRUE(get_bool(read, "ok")) << "round " << round << ": " << get_string(read, "message");
    const int64_t counter = get_int(dict_ref(read["save"], "state"), "reliability_counter", -1);
    ASSERT_TRUE(counter == done || counter == done + 1)
        << "round " << round << ": slot holds " << counter << ", the child had finished " << done;
    ASSERT_EQ(canonical_json(read["save"]["state"]), canonical_json(state_for(base, counter)))
        << "round " << round << ": the slot holds a state that was never written whole";
    if (get_bool(read, "recovered")) ++recovered;
    if (counter > from) ++advanced;
    window_us = counter > from ? base_window_us : std::min(window_us * 3 / 2 + 1, 50 * base_window_us);
    on_disk = counter;

    if (round % 10 == 0) {
      const Value loaded = GameSaveCodec::load_save(*judge_hub, read["save"]);
      ASSERT_TRUE(get_bool(loaded, "success")) << loaded;
    }
  }
  // The kills must really have cut writes in flight, not only idle children.
  EXPECT_GT(advanced, 0);
  // No file was ever judged damaged: nothing had to be set aside.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch.path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(name.find(".corrupt-"), std::string::npos) << name;
  }
  RecordProperty("kills", std::to_string(kills));
  RecordProperty("recovered_from_backup", std::to_string(recovered));
}

// The same through the game session: a child plays and saves synchronously
// after every command; the slot always reopens as a game, never older than the
// last save the child finished. A run that ends restarts on its first morning,
// so "older" counts the run first, then the clock.
TEST(SaveCrashTest, KilledSessionSavesAlwaysReopenAsAGame) {
  reliability::ScratchUserDir scratch("crash_session");
  project_settings::set_headless(true);
  const int64_t kills = std::max<int64_t>(10, reliability::env_count("TOLVASH_CRASH_KILLS", 100) / 10);
  SeededRng rng(7031);
  int64_t last_progress = -1;
  int64_t longest_us = 20000;

  for (int64_t round = 0; round < kills; ++round) {
    const uint64_t seed = rng.next_u32();
    Child child = spawn([&](int fd) {
      GameSession session;
      GameDataCenter* hub = session.ensure_started();
      SeededRng play(seed);
      send(fd, {0, 0});
      for (int i = 0; i < 100000; ++i) {
        hub->dispatch(reliability::random_valid_command(*hub, play));
        const bool ok = session.persist_current();
        send(fd, {ok ? 1 : 2, reliability::play_progress(hub->state())});
      }
    });
    ASSERT_GT(child.pid, 0) << "fork failed";
    ASSERT_TRUE(wait_started(child.fd));
    kill_after(child, rng.randi_range(0, longest_us));
    for (const Report& r : drain(child.fd)) {
      ASSERT_NE(r.kind, 2) << "round " << round << ": a save failed without a crash";
      if (r.kind == 1) last_progress = std::max(last_progress, r.value);
    }
    ::close(child.fd);

    GameSession reopened;
    GameDataCenter* hub = reopened.ensure_started();
    ASSERT_NE(hub, nullptr);
    ASSERT_EQ(reopened.last_save_error(), "") << "round " << round;
    if (last_progress >= 0) {
      ASSERT_TRUE(get_bool(reopened.last_load_result(), "success")) << reopened.last_load_result();
      ASSERT_GE(reliability::play_progress(hub->state()), last_progress)
          << "round " << round << ": progress lost";
    }
  }
}

Value ask(cli::CliRunner& runner, const Value& request) {
  const auto parsed = parse_json(runner.handle_line(canonical_json(request)));
  return parsed ? *parsed : Value::object();
}

// Found by attack: in 17 of 100 first saves (play to day 32, save, SIGKILL 0-25
// ms later) the slot then loaded day 1 with no notice: the runner's save first
// wrote the session's own new game, then the record. Killed during a slot's
// first save, the slot holds no save yet or the played game, never a new one.
TEST(SaveCrashTest, KillsDuringASlotsFirstSaveNeverLeaveAFreshGame) {
  reliability::ScratchUserDir scratch("crash_first_save");
  project_settings::set_headless(true);
  const int64_t kills = std::max<int64_t>(10, reliability::env_count("TOLVASH_CRASH_KILLS", 100) / 10);
  const fs::path slot = scratch.path() / "saves/unbound/slot_01";
  auto play_and_save = [&scratch](cli::CliRunner& runner, const std::function<void(int64_t)>& before_save) {
    ask(runner, Value{{"op", "new_game"}});
    ask(runner, Value{{"op", "dispatch"}, {"command", {{"type", "mainline.consume_story"}}}});
    for (int i = 0; i < 2; ++i)  // into the third day
      ask(runner, Value{{"op", "dispatch"},
                        {"command", {{"type", "survival.execute_action"}, {"action_id", "rest_conserve"}}}});
    before_save(get_int(ask(runner, Value{{"op", "state"}})["result"], "day"));
    return ask(runner, Value{{"op", "save"}});
  };
  // How long one first save takes here, to aim the kills inside it.
  int64_t save_us = 0;
  {
    cli::CliRunner runner(cli::CliRunner::Options{scratch.path().string(), TOLVASH_TEST_RES_DIR});
    std::chrono::steady_clock::time_point start;
    const Value saved =
        play_and_save(runner, [&start](int64_t) { start = std::chrono::steady_clock::now(); });
    ASSERT_TRUE(get_bool(saved, "ok")) << saved;
    save_us = std::max<int64_t>(
        200, std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
                 .count());
  }
  SeededRng rng(3232);
  int64_t saved_rounds = 0, empty_rounds = 0;
  for (int64_t round = 0; round < kills; ++round) {
    fs::remove_all(slot);
    Child child = spawn([&](int fd) {
      cli::CliRunner runner(cli::CliRunner::Options{scratch.path().string(), TOLVASH_TEST_RES_DIR});
      const Value saved = play_and_save(runner, [fd](int64_t day) { send(fd, {0, day}); });
      send(fd, {get_bool(saved, "ok") ? 1 : 2, 0});
    });
    ASSERT_GT(child.pid, 0) << "fork failed";
    Report started{};
    ASSERT_EQ(::read(child.fd, &started, sizeof started), static_cast<ssize_t>(sizeof started));
    const int64_t played_day = started.value;
    ASSERT_GT(played_day, 1);
    kill_after(child, rng.randi_range(0, 2 * save_us));
    for (const Report& r : drain(child.fd)) ASSERT_NE(r.kind, 2) << "round " << round << ": the save failed";
    ::close(child.fd);

    cli::CliRunner reader(cli::CliRunner::Options{scratch.path().string(), TOLVASH_TEST_RES_DIR});
    const Value loaded = ask(reader, Value{{"op", "load"}});
    if (!get_bool(loaded, "ok")) {
      EXPECT_NE(get_string(loaded, "error").find("no save"), std::string::npos)
          << "round " << round << loaded;
      ++empty_rounds;
      continue;
    }
    ASSERT_TRUE(get_bool(loaded["result"], "success")) << "round " << round << ": " << loaded;
    ASSERT_EQ(get_int(loaded["result"], "day"), played_day)
        << "round " << round << ": a fresh game was saved";
    ++saved_rounds;
  }
  RecordProperty("first_save_kills", std::to_string(kills));
  RecordProperty("first_saves_cut_before_the_rename", std::to_string(empty_rounds));
}

// The names a write's temporary files leave in the slot's folder.
std::vector<std::string> temp_files_in(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".tmp") != std::string::npos) names.push_back(name);
  }
  return names;
}

// Found by attack: a load that finds the main file damaged repairs it from the
// backup through a temporary file (and keeps the damaged one aside the same
// way); 120 kills during such loads left 12 temporary files, 128 MB, for good.
// After each kill the slot reads whole, and that read (under the slot's lock)
// removes what the killed loader left. The child says when a repair's write
// begins; every other kill waits for its temporary file to stand, the rest
// land within a write's time, so kills cut writes however slow the build's
// reading is.
TEST(SaveCrashTest, KillsDuringARepairingLoadLeaveNoStrayTempFile) {
  reliability::ScratchUserDir scratch("crash_repair");
  const Value base = GameDataCenter::new_chapter1()->state();
  const int64_t kills = std::max<int64_t>(20, reliability::env_count("TOLVASH_CRASH_KILLS", 100) / 5);
  const fs::path slot = scratch.path() / "saves/unbound/slot_01";
  // A large state, so each repair's write takes long enough to be cut.
  Value big = record_for(base, 1);
  big["state"]["reliability_padding"] = std::string(2 << 20, 'p');
  ASSERT_TRUE(get_bool(SaveRepository::write_save_file(kSlotPath, big), "ok"));
  ASSERT_TRUE(get_bool(SaveRepository::write_save_file(kSlotPath, record_for(base, 2)), "ok"));
  const std::string damaged = "{\"state\": damaged";
  auto repair_once = [&] {
    files::write_text(kSlotPath, damaged);
    return SaveRepository::read_save_file(kSlotPath);
  };
  // The time of one repair's write of the main file.
  int64_t write_us = 0;
  {
    SaveFileOps timed = SaveFileOps::defaults();
    timed.write_file = [&write_us, write = timed.write_file](std::string_view path, std::string_view text) {
      const auto start = std::chrono::steady_clock::now();
      const bool ok = write(path, text);
      if (path == kSlotPath)
        write_us = std::max<int64_t>(write_us, std::chrono::duration_cast<std::chrono::microseconds>(
                                                   std::chrono::steady_clock::now() - start)
                                                   .count());
      return ok;
    };
    SaveFileOps::install(timed);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(get_bool(repair_once(), "recovered"));
    SaveFileOps::restore_defaults();
    ASSERT_GT(write_us, 0) << "the repair wrote no main file";
  }
  SeededRng rng(120);
  int64_t left_by_kills = 0, window_us = write_us;
  for (int64_t round = 0; round < kills; ++round) {
    Child child = spawn([&](int fd) {
      SaveFileOps told = SaveFileOps::defaults();
      told.write_file = [fd, write = told.write_file](std::string_view path, std::string_view text) {
        if (path == kSlotPath) send(fd, {3, 0});  // the repair's write begins
        return write(path, text);
      };
      SaveFileOps::install(told);
      send(fd, {0, 0});
      for (int i = 0; i < 100000; ++i) send(fd, {get_bool(repair_once(), "ok") ? 1 : 2, i});
    });
    ASSERT_GT(child.pid, 0) << "fork failed";
    ASSERT_TRUE(wait_started(child.fd));
    Report report{};
    while (::read(child.fd, &report, sizeof report) == static_cast<ssize_t>(sizeof report) &&
           report.kind != 3)
      ASSERT_NE(report.kind, 2) << "round " << round << ": a load failed";
    ASSERT_EQ(report.kind, 3) << "round " << round << ": the child never began a repair";
    if (round % 2 == 0) {
      // The kill as the temporary file stands, however late this process
      // wakes on a loaded machine (the child's later repairs make new ones).
      const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (temp_files_in(slot).empty() && std::chrono::steady_clock::now() < give_up) {
      }
      kill_after(child, 0);
    } else {
      kill_after(child, rng.randi_range(0, window_us));
    }
    for (const Report& r : drain(child.fd)) ASSERT_NE(r.kind, 2) << "round " << round << ": a load failed";
    ::close(child.fd);

    const size_t left = temp_files_in(slot).size();
    left_by_kills += static_cast<int64_t>(left);
    // A write slower than measured (a loaded machine) widens the next window.
    window_us = left > 0 ? write_us : std::min(window_us * 3 / 2 + 1, 20 * write_us);
    const Value read = SaveRepository::read_save_file(kSlotPath);
    ASSERT_TRUE(get_bool(read, "ok")) << "round " << round << ": " << get_string(read, "message");
    ASSERT_EQ(get_int(read["save"]["state"], "reliability_counter"), 1)
        << "round " << round << ": the backup's save, repaired or read from the backup";
    const std::vector<std::string> stray = temp_files_in(slot);
    ASSERT_TRUE(stray.empty()) << "round " << round << ": " << stray.front() << " left after the next read";
  }
  EXPECT_GT(left_by_kills, 0) << "the kills must have cut repairs mid-write";
  RecordProperty("repair_kills", std::to_string(kills));
  RecordProperty("temp_files_left_by_kills", std::to_string(left_by_kills));
}

// Two processes saving into one slot, each its own game, with every rename
// of a temporary file held back a little: every save answers ok, no file is
// ever judged damaged, and the slot ends holding the last save of one of
// them, with a valid backup. TOLVASH_TWO_WRITER_SAVES sets the saves of each.
TEST(SaveCrashTest, TwoProcessesSavingOneSlotLoseNoSave) {
  reliability::ScratchUserDir scratch("two_writers");
  const int64_t saves = reliability::env_count("TOLVASH_TWO_WRITER_SAVES", 100);
  pid_t children[2];
  int reads[2];
  for (int writer = 0; writer < 2; ++writer) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      SaveFileOps slow = SaveFileOps::defaults();
      const auto rename = slow.rename_file;
      slow.rename_file = [rename](std::string_view from, std::string_view to) {
        for (int i = 0; i < 200; ++i) std::this_thread::yield();  // the other writer's chance
        return rename(from, to);
      };
      SaveFileOps::install(slow);
      for (int64_t seq = 0; seq < saves; ++seq) {
        Value record = Value{{"version", GameSaveCodec::SAVE_VERSION},
                             {"state", Value{{"writer", writer}, {"seq", seq}, {"day", 1 + seq}}}};
        const Value written = SaveRepository::write_save_file(kSlotPath, record);
        const std::string line =
            std::string(get_bool(written, "ok") ? "ok " : "failed ") + get_string(written, "message") + "\n";
        if (::write(fds[1], line.data(), line.size()) < 0) ::_exit(2);
      }
      ::_exit(0);
    }
    ::close(fds[1]);
    children[writer] = pid;
    reads[writer] = fds[0];
  }
  int64_t ok = 0;
  std::string failures;
  for (int writer = 0; writer < 2; ++writer) {
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(reads[writer], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    ::close(reads[writer]);
    int status = 0;
    ::waitpid(children[writer], &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (size_t at = 0; (at = out.find("ok ", at)) != std::string::npos; ++at) ++ok;
    for (size_t at = out.find("failed"); at != std::string::npos; at = out.find("failed", at + 1))
      failures += out.substr(at, out.find('\n', at) - at) + "; ";
  }
  EXPECT_EQ(ok, 2 * saves) << failures;
  const Value read = SaveRepository::read_save_file(kSlotPath);
  ASSERT_TRUE(get_bool(read, "ok")) << get_string(read, "message");
  EXPECT_FALSE(get_bool(read, "recovered"));
  EXPECT_EQ(get_int(read["save"]["state"], "seq"), saves - 1) << "the last save of one writer";
  const Value backup = SaveRepository::read_save_file(SaveRepository::backup_path_for(kSlotPath));
  EXPECT_TRUE(get_bool(backup, "ok")) << get_string(backup, "message");
  for (const auto& entry : fs::directory_iterator(files::globalize("user://saves/unbound/slot_01"))) {
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(name.find("corrupt"), std::string::npos) << name << ": nothing was ever judged damaged";
    EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
  }
  RecordProperty("two_writer_saves", std::to_string(ok));
}

}  // namespace
}  // namespace tv
