// The core's costs against their floors, on the states of one played game
// (a new game, day 10, day 31 with the run's checkpoints; see BenchGame.h).
//
// Every benchmark times its subject and its floor in the same iteration and
// reports the median of the per-iteration ratios ("ratio"), its target
// ("target"), both medians in microseconds, the floor's size and, in its
// label, what the floor prints. A floor is the least the same work must cost:
// the compact print (compact_json, the fastest printer we have) of exactly the
// data the subject reads. Which data a subject reads is found by trying: a
// state section (or the checkpoints' stored games) counts as read when taking
// it out of the state changes what the subject answers. The probe runs once
// per state and subject, outside the clock.
//
// Sections: shared reporting; what a subject reads; commands; snapshots;
// set-up; save; auto-save share.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "BenchGame.h"
#include "engine/core/Files.h"
#include "engine/core/Value.h"
#include "services/save/SaveRepository.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/GameSaveCodec.h"
#include "ui/gameplay/core/PlayerFacingNames.h"

namespace tv::bench {
namespace {

using Clock = std::chrono::steady_clock;

// ============================================================================
// Shared reporting
// ============================================================================

struct Pairs {
  std::vector<double> subject, floor, ratio;
  void add(double subject_s, double floor_s) {
    subject.push_back(subject_s);
    floor.push_back(floor_s);
    ratio.push_back(floor_s > 0 ? subject_s / floor_s : 0.0);
  }
};

void report(benchmark::State& st, Pairs& p, double target, const std::string& floor_text,
            size_t floor_bytes) {
  st.counters["ratio"] = median(p.ratio);
  st.counters["target"] = target;
  st.counters["subject_us"] = median(p.subject) * 1e6;
  st.counters["floor_us"] = median(p.floor) * 1e6;
  st.counters["floor_kb"] = static_cast<double>(floor_bytes) / 1024.0;
  st.SetLabel(floor_text);
}

// CPU seconds of this thread (the part of a save that is not waiting on disk).
double thread_cpu_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The floor: the fastest of three prints in a row, so it is never slowed by
// caches the iteration's set-up left cold.
double time_print(const Value& data) {
  double best = 0.0;
  for (int i = 0; i < 3; ++i) {
    const auto t0 = Clock::now();
    std::string text = compact_json(data);
    benchmark::DoNotOptimize(text.data());
    const double s = seconds_since(t0);
    best = i == 0 ? s : std::min(best, s);
  }
  return best;
}

const PlayedState& moment(int index) { return played_states().at(static_cast<size_t>(index)); }
// Where the day-settling rest is timed from: the first moment from the played
// one at which the home bar offers it.
const RestMoment& rest_moment(int index) { return rest_moments().at(static_cast<size_t>(index)); }

// The rest is sent as the hub screen sends it: the home record was read
// before it (outside the clock) and is held until the subject is timed, so
// the rest's gate reads the bar it shows and the record is freed when the
// screen lets it go, not by the write.
constexpr const char* HUB_HELD = "; the home record read before it and held, as the hub screen holds it";

// How the rest moment was reached, for the labels.
std::string rest_reached(int index) {
  const RestMoment& r = rest_moment(index);
  if (!r.offered) return "; the bar never offered the rest: timed as the core accepts it";
  if (r.commands_played == 0) return "";
  return "; the rest as the bar offers it " + std::to_string(r.commands_played) + " commands on";
}

// ============================================================================
// What a subject reads
// ============================================================================

// The units of a state a subject may read: every top-level section, and the
// games stored in the run's checkpoints (apart from the rest of `run_state`).
constexpr const char* CHECKPOINT_GAMES = "run_state.checkpoints.*.state";

std::vector<std::string> units_of(const Value& state) {
  std::vector<std::string> units;
  for (const auto& [key, value] : state.items()) units.push_back(key);
  units.push_back(CHECKPOINT_GAMES);
  return units;
}

template <typename F>
void each_checkpoint(Value& state, F&& f) {
  Value* run = find(state, "run_state");
  Value* checkpoints = run != nullptr ? find(*run, "checkpoints") : nullptr;
  if (checkpoints == nullptr) return;
  if (checkpoints->is_object()) {
    for (auto& [id, checkpoint] : checkpoints->items()) f(checkpoint);
  } else if (checkpoints->is_array()) {
    for (Value& checkpoint : *checkpoints) f(checkpoint);
  }
}

// The state without one unit. The checkpoints keep their "state" key, emptied:
// what a reader does with a stored game, not whether the key is there, is
// what counts.
Value without_unit(const Value& state, const std::string& unit) {
  Value out = state;
  if (unit == CHECKPOINT_GAMES) {
    each_checkpoint(out, [](Value& c) {
      if (Value* game = c.is_object() ? find(c, "state") : nullptr) *game = Value::object();
    });
  } else {
    out.erase(unit);
  }
  return out;
}

// The data of the read units, as one record: what the floor prints.
Value read_data(const Value& state, const std::vector<std::string>& read) {
  auto is_read = [&read](const std::string& unit) {
    return std::find(read.begin(), read.end(), unit) != read.end();
  };
  Value out = Value::object();
  for (const auto& [key, value] : state.items())
    if (is_read(key)) out[key] = value;
  if (!is_read(CHECKPOINT_GAMES)) {
    each_checkpoint(out, [](Value& c) {
      if (c.is_object()) c.erase("state");
    });
  }
  return out;
}

// What a subject answers from a state, as text; `excluded` is a unit the
// subject's own output must not be compared on (a command's state after it
// still holds what was taken out).
using Answer = std::function<std::string(GameDataCenter& hub, const std::string& excluded)>;

std::string answer_of(GameDataCenter& hub, const Answer& answer, const std::string& excluded) {
  try {
    return answer(hub, excluded);
  } catch (const std::exception& e) {
    return std::string("threw: ") + e.what();
  }
}

struct Reads {
  std::vector<std::string> units;
  Value data;            // read_data of the moment's state (after `prepare`)
  std::string describe;  // for the label
};

// The units whose removal changes the answer. `prepare` runs on the hub
// before the answer (outside the probe's interest: it brings the state to
// where the subject starts, e.g. a command before a snapshot).
Reads probe(const PlayedState& m, const Answer& answer, bool answer_excludes,
            const std::function<void(GameDataCenter&)>& prepare = nullptr) {
  GameDataCenter& hub = played_hub();
  auto run = [&](const Value& state, const std::string& excluded) {
    PlayedState copy = m;
    copy.state = state;
    restore(hub, copy);
    if (prepare) prepare(hub);
    return answer_of(hub, answer, excluded);
  };
  Reads r;
  Value start = m.state;
  if (prepare) {
    restore(hub, m);
    prepare(hub);
    start = hub.state();
  }
  const std::string once = answer_excludes ? std::string() : run(m.state, "");
  for (const std::string& unit : units_of(m.state)) {
    const std::string whole = answer_excludes ? run(m.state, unit) : once;
    if (run(without_unit(m.state, unit), unit) != whole) r.units.push_back(unit);
  }
  r.data = read_data(start, r.units);
  r.describe = std::to_string(r.units.size()) + " of " + std::to_string(units_of(m.state).size()) + " units";
  const bool games = std::find(r.units.begin(), r.units.end(), CHECKPOINT_GAMES) != r.units.end();
  r.describe += games ? ", checkpoint games in" : ", checkpoint games out";
  restore(hub, m);
  return r;
}

// The state after a command, without one unit.
std::string state_text_without(const Value& state, const std::string& excluded) {
  return canonical_json(without_unit(state, excluded));
}

// Probes are made once per (benchmark, state) and kept for every repetition.
const Reads& cached_reads(const std::string& key, const std::function<Reads()>& make) {
  static std::map<std::string, Reads> cache;
  auto found = cache.find(key);
  if (found == cache.end()) found = cache.emplace(key, make()).first;
  return found->second;
}

// ============================================================================
// Commands: one ordinary successful command, the day-settling command and a
// refusal, each from the played moment
// ============================================================================

// Refused by the manor on every played moment (no raid to begin).
Value refused_command() { return Value{{"type", "manor.begin_raid"}}; }

enum class Kind { Ordinary, DaySettling, Refusal };

Value command_of(const PlayedState& m, Kind kind) {
  return kind == Kind::Refusal ? refused_command() : m.next_command;
}

Answer command_answer(const Value& command) {
  return [command](GameDataCenter& hub, const std::string& excluded) {
    const Value result = hub.dispatch(command);
    return canonical_json(result) + "\n" + state_text_without(hub.state(), excluded);
  };
}

void BM_Command(benchmark::State& st, int index, Kind kind, double target) {
  const PlayedState& m = kind == Kind::DaySettling ? rest_moment(index).at : moment(index);
  GameDataCenter& hub = played_hub();
  const Value command = command_of(m, kind);
  // The rest goes out from the hub screen, which holds the home record whose bar offered it.
  const bool from_hub = kind == Kind::DaySettling;
  std::shared_ptr<const Value> shown;  // the hub screen's record
  std::function<void(GameDataCenter&)> prepare;
  if (from_hub) prepare = [&shown](GameDataCenter& h) { shown = h.snapshot_home(); };
  const Reads& reads = cached_reads("command" + std::to_string(static_cast<int>(kind)) + m.name,
                                    [&] { return probe(m, command_answer(command), true, prepare); });
  shown.reset();
  Pairs pairs;
  int64_t succeeded = 0, crossed = 0;
  for (auto _ : st) {
    restore(hub, m);
    if (prepare) prepare(hub);
    const double floor_s = time_print(reads.data);
    const auto t0 = Clock::now();
    Value result = hub.dispatch(command);
    const double subject_s = seconds_since(t0);
    succeeded += get_bool(result, "success") ? 1 : 0;
    crossed += has(result, "day_crossed") ? 1 : 0;
    benchmark::DoNotOptimize(result);
    st.SetIterationTime(subject_s);
    pairs.add(subject_s, floor_s);
    shown.reset();
  }
  restore(hub, m);
  const double n = static_cast<double>(st.iterations());
  st.counters["succeeded"] = static_cast<double>(succeeded) / n;
  st.counters["day_crossed"] = static_cast<double>(crossed) / n;
  st.counters["state_kb"] = static_cast<double>(compact_json(m.state).size()) / 1024.0;
  report(st, pairs, target,
         get_string(command, "type") + " " + get_string(command, "action_id") +
             get_string(command, "source_id") + (from_hub ? rest_reached(index) + HUB_HELD : "") +
             "; floor: " + reads.describe,
         compact_json(reads.data).size());
}

// ============================================================================
// Snapshots: each read model right after the player's ordinary command (the
// cache dropped by it, as when a screen refreshes after a tap); the full one
// also after the day-settling command and with nothing cached (after a load)
// ============================================================================

enum class Read { Full, Home, Farm, Storage, Hunting };
enum class After { Command, Day, Load };

std::shared_ptr<const Value> read_model(GameDataCenter& hub, Read read) {
  switch (read) {
    case Read::Full:
      return hub.snapshot();
    case Read::Home:
      return hub.snapshot_home();
    case Read::Farm:
      return hub.snapshot_for_screen("farm");
    case Read::Storage:
      return hub.snapshot_for_screen("storage");
    case Read::Hunting:
      return hub.snapshot_for_screen("hunting");
  }
  return nullptr;
}

void BM_Snapshot(benchmark::State& st, int index, Read read, After after, double target) {
  const PlayedState& m = after == After::Day ? rest_moment(index).at : moment(index);
  GameDataCenter& hub = played_hub();
  const Value command = m.next_command;
  // Up to the subject: the screen had its read model before the change, then
  // the change; the rest is sent from the hub, which held the home record.
  std::shared_ptr<const Value> shown;  // the hub screen's record, held through the rest
  auto prepare = [&](GameDataCenter& h) {
    if (after == After::Load) return;
    read_model(h, read);
    if (after == After::Day) shown = h.snapshot_home();
    h.dispatch(command);
  };
  const std::string key =
      "snapshot" + std::to_string(static_cast<int>(read)) + std::to_string(static_cast<int>(after)) + m.name;
  const Reads& reads = cached_reads(key, [&] {
    return probe(
        m, [read](GameDataCenter& h, const std::string&) { return canonical_json(*read_model(h, read)); },
        false, prepare);
  });
  shown.reset();
  Pairs pairs;
  std::vector<double> hit;
  bool always_shared = true;
  for (auto _ : st) {
    restore(hub, m);
    prepare(hub);
    const double floor_s = time_print(reads.data);
    auto t0 = Clock::now();
    std::shared_ptr<const Value> cold = read_model(hub, read);
    const double cold_s = seconds_since(t0);
    t0 = Clock::now();
    std::shared_ptr<const Value> warm = read_model(hub, read);
    hit.push_back(seconds_since(t0) / floor_s);
    always_shared = always_shared && warm == cold;
    st.SetIterationTime(cold_s);
    pairs.add(cold_s, floor_s);
    shown.reset();
  }
  restore(hub, m);
  st.counters["hit_ratio"] = median(hit);
  st.counters["hit_shared"] = always_shared ? 1 : 0;
  report(st, pairs, target,
         "floor: " + reads.describe + (after == After::Day ? rest_reached(index) + HUB_HELD : ""),
         compact_json(reads.data).size());
}

// ============================================================================
// Set-up: new_chapter1 and the first snapshot of the process vs reading and
// parsing the same packaged files, each once
// ============================================================================

// The packaged files a new hub reads with the default options: the chapter's
// data files and the default profile's overlays.
std::vector<std::string> setup_files() {
  std::vector<std::string> out;
  const std::string data = files::globalize("res://ui/gameplay/data");
  for (const std::string& name : files::list_dir(data))
    if (name.size() > 5 && name.ends_with(".json")) out.push_back(files::join_path(data, name));
  const std::string overlay =
      files::join_path(data, std::string("profiles/") + GameDataCenter::DEFAULT_BUILD_PROFILE);
  for (const std::string& name : files::list_dir(overlay))
    if (name.ends_with(".json")) out.push_back(files::join_path(overlay, name));
  return out;
}

double time_parse_files(const std::vector<std::string>& paths, size_t& bytes) {
  bytes = 0;
  const auto t0 = Clock::now();
  for (const std::string& path : paths) {
    auto text = files::read_text(path);
    auto parsed = text ? parse_json(*text) : std::nullopt;
    bytes += text ? text->size() : 0;
    benchmark::DoNotOptimize(parsed);
  }
  return seconds_since(t0);
}

void BM_SetUp(benchmark::State& st) {
  init_roots();
  const std::vector<std::string> paths = setup_files();
  Pairs pairs;
  size_t bytes = 0;
  for (auto _ : st) {
    const double floor_s = std::min(time_parse_files(paths, bytes), time_parse_files(paths, bytes));
    // As at the start of a process: the display names are read by the first snapshot.
    PlayerFacingNames::reset_for_testing();
    const auto t0 = Clock::now();
    std::unique_ptr<GameDataCenter> hub = GameDataCenter::new_chapter1(play_options());
    std::shared_ptr<const Value> first = hub->snapshot();
    benchmark::DoNotOptimize(first.get());
    const double subject_s = seconds_since(t0);
    first.reset();
    hub.reset();
    st.SetIterationTime(subject_s);
    pairs.add(subject_s, floor_s);
  }
  st.counters["files"] = static_cast<double>(paths.size());
  report(st, pairs, 2.0,
         "floor: read and parse_json of the " + std::to_string(paths.size()) + " packaged files", bytes);
}

// ============================================================================
// Save: the repository's whole write. CPU against the compact print of the
// record it writes; wall time against the disk work a safe write cannot skip
// ============================================================================

bool write_synced(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      ::close(fd);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  const bool synced = ::fsync(fd) == 0;
  return ::close(fd) == 0 && synced;
}

// Copy the old main file to the backup and write the new bytes to the temp
// file, each flushed with fsync, the rename, and the folder flushed so the
// new name lasts.
double time_disk_floor(const std::string& main, const std::string& bytes) {
  const auto t0 = Clock::now();
  auto old = files::read_text(main);
  bool ok = old && write_synced(main + ".bak", *old);
  ok = ok && write_synced(main + ".tmp", bytes);
  ok = ok && std::rename((main + ".tmp").c_str(), main.c_str()) == 0;
  ok = ok && files::sync_parent_dir(main);
  const double s = seconds_since(t0);
  if (!ok) std::fprintf(stderr, "disk floor write failed: %s\n", main.c_str());
  return s;
}

void BM_Save(benchmark::State& st, int index, double target) {
  const PlayedState& m = moment(index);
  GameDataCenter& hub = played_hub();
  restore(hub, m);
  const std::string path = "user://bench/save/chapter1_save.json";
  const std::string floor_main = files::globalize("user://bench/floor/chapter1_save.json");
  files::make_dirs(files::globalize("user://bench/save"));
  files::make_dirs(files::globalize("user://bench/floor"));
  const Value record = GameSaveCodec::to_save(hub, m.milestones);
  if (!get_bool(SaveRepository::write_save_file(path, record), "ok")) {
    st.SkipWithError("the first write failed");
    return;
  }
  const std::string bytes = files::read_text(files::globalize(path)).value_or("");
  files::write_text(floor_main, bytes);
  Pairs cpu_pairs;
  std::vector<double> wall, disk, wall_ratio;
  int64_t failures = 0;
  for (auto _ : st) {
    const double disk_s = time_disk_floor(floor_main, bytes);
    double print_s = 0.0;
    for (int i = 0; i < 3; ++i) {  // the fastest of three, as time_print
      const double print0 = thread_cpu_seconds();
      std::string text = compact_json(record);
      benchmark::DoNotOptimize(text.data());
      const double s = thread_cpu_seconds() - print0;
      print_s = i == 0 ? s : std::min(print_s, s);
    }
    // The game hands the worker its own record by move (made on the main
    // thread, timed by the auto-save share); so does the bench, outside the clock.
    Value handed = record;
    const double cpu0 = thread_cpu_seconds();
    const auto t0 = Clock::now();
    Value result = SaveRepository::write_save_file(path, std::move(handed));
    const double wall_s = seconds_since(t0);
    const double cpu_s = thread_cpu_seconds() - cpu0;
    failures += get_bool(result, "ok") ? 0 : 1;
    st.SetIterationTime(wall_s);
    cpu_pairs.add(cpu_s, print_s);
    wall.push_back(wall_s);
    disk.push_back(disk_s);
    wall_ratio.push_back(wall_s / disk_s);
  }
  st.counters["failures"] = static_cast<double>(failures);
  st.counters["wall_us"] = median(wall) * 1e6;
  st.counters["disk_floor_us"] = median(disk) * 1e6;
  st.counters["wall_ratio"] = median(wall_ratio);
  report(st, cpu_pairs, target,
         "CPU vs compact print of the record; wall vs backup+temp fsync, rename, dir fsync", bytes.size());
}

// ============================================================================
// Auto-save share: what the session does on the main thread before it hands
// the write to the pool (the save record of the hub, stamped) vs the compact
// print of the data it copies (the record itself)
// ============================================================================

void BM_AutoSaveMainThread(benchmark::State& st, int index, double target) {
  const PlayedState& m = moment(index);
  // A hub made for this row beside the played one, the moment put into it:
  // the heap the played hub built up over the game is not timed as code.
  std::unique_ptr<GameDataCenter> fresh = new_played_hub();
  GameDataCenter& hub = *fresh;
  restore(hub, m);
  const Value record = GameSaveCodec::to_save(hub, m.milestones);
  Pairs pairs;
  for (auto _ : st) {
    const double floor_s = time_print(record);
    const auto t0 = Clock::now();
    Value payload = GameSaveCodec::to_save(hub, m.milestones);
    Value& state = payload["state"];
    state["playtime_seconds"] = get_int(state, "playtime_seconds", 0) + 1;
    state["updated_at"] = static_cast<int64_t>(0);
    benchmark::DoNotOptimize(payload);
    const double subject_s = seconds_since(t0);
    st.SetIterationTime(subject_s);
    pairs.add(subject_s, floor_s);
  }
  report(st, pairs, target, "floor: compact print of the save record", compact_json(record).size());
}

// ============================================================================
// Registration: every benchmark on every played moment
// ============================================================================

// The targets hold on the states past day 10; a new game may take half as much again.
double target_at(const PlayedState& m, double target) { return m.day <= 1 ? target * 1.5 : target; }

void register_all() {
  const std::vector<PlayedState>& states = played_states();
  auto manual = [](benchmark::internal::Benchmark* b, int iterations) {
    b->UseManualTime()->Iterations(iterations)->Unit(benchmark::kMicrosecond);
  };
  for (int i = 0; i < static_cast<int>(states.size()); ++i) {
    const PlayedState& m = states[static_cast<size_t>(i)];
    const std::string at = "/" + m.name;
    auto target = [&m](double t) { return target_at(m, t); };
    manual(benchmark::RegisterBenchmark(("command_ordinary" + at).c_str(), BM_Command, i, Kind::Ordinary,
                                        target(1.0)),
           30);
    manual(benchmark::RegisterBenchmark(("command_day" + at).c_str(), BM_Command, i, Kind::DaySettling,
                                        target(3.0)),
           20);
    manual(benchmark::RegisterBenchmark(("command_refusal" + at).c_str(), BM_Command, i, Kind::Refusal, 0.0),
           30);
    for (auto [name, after] :
         {std::pair{"snapshot_full", After::Command}, std::pair{"snapshot_full_after_day", After::Day},
          std::pair{"snapshot_full_after_load", After::Load}}) {
      manual(
          benchmark::RegisterBenchmark((name + at).c_str(), BM_Snapshot, i, Read::Full, after, target(3.0)),
          20);
    }
    manual(benchmark::RegisterBenchmark(("snapshot_home" + at).c_str(), BM_Snapshot, i, Read::Home,
                                        After::Command, target(1.5)),
           30);
    for (auto [name, read] :
         {std::pair{"snapshot_farm", Read::Farm}, std::pair{"snapshot_storage", Read::Storage},
          std::pair{"snapshot_hunting", Read::Hunting}}) {
      manual(benchmark::RegisterBenchmark((name + at).c_str(), BM_Snapshot, i, read, After::Command, 0.0),
             30);
    }
    manual(benchmark::RegisterBenchmark(("save" + at).c_str(), BM_Save, i, target(2.0)), 20);
    manual(benchmark::RegisterBenchmark(("autosave_main_thread" + at).c_str(), BM_AutoSaveMainThread, i,
                                        target(1.0)),
           30);
  }
  benchmark::RegisterBenchmark("setup", BM_SetUp)
      ->UseManualTime()
      ->Iterations(15)
      ->Unit(benchmark::kMillisecond);
}

}  // namespace
}  // namespace tv::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  tv::bench::register_all();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
