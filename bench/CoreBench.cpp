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
#include <cmath>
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
#include "ui/gameplay/milestone/IMilestoneDetector.h"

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
// The recorded play: every tap as the hub screen makes it (the command, then
// the home record after it), the rests, and a real load of the day-31 save.
// Their targets are times a player feels; each row still prints its matched
// floor from the same run beside it, to tell a slow machine from slow code.
// ============================================================================

constexpr double TAP_TARGET_US = 800;
constexpr double SINGLE_DAY_REST_TARGET_US = 1000;
constexpr double MONTH_CLOSE_TARGET_US = 4000;
constexpr double LOAD_HOME_TARGET_US = 3000;
constexpr double COLD_AFTER_LOAD_TARGET = 5;
// Trials per tap and rest in one repetition; each one's figure is the median of its trials.
constexpr int PLAY_TRIALS = 5;

// Two states equal but for one unit (a key, or the checkpoints' stored
// games): the same keys in the same order, the same values.
bool equal_without(const Value& a, const Value& b, const std::string& unit) {
  if (!a.is_object() || !b.is_object()) return a == b;
  auto ia = a.items().begin(), ea = a.items().end();
  auto ib = b.items().begin(), eb = b.items().end();
  for (;;) {
    while (ia != ea && ia.key() == unit) ++ia;
    while (ib != eb && ib.key() == unit) ++ib;
    if (ia == ea || ib == eb) return ia == ea && ib == eb;
    if (ia.key() != ib.key()) return false;
    if (unit == CHECKPOINT_GAMES && ia.key() == "run_state") {
      if (without_unit(Value{{"run_state", ia.value()}}, unit) !=
          without_unit(Value{{"run_state", ib.value()}}, unit))
        return false;
    } else if (ia.value() != ib.value()) {
      return false;
    }
    ++ia;
    ++ib;
  }
}

// What one play subject answers: the result, the state after it and, for a
// tap, the home record after it.
struct PlayAnswer {
  Value result, state, home;
  bool threw = false;
};

// How the hub screen sends a tap: it shows its home record (built, and let go
// once drawn: the hub keeps it), the player taps. A rest goes out with the
// record held (as the rest rows above).
enum class Sent { Tap, Rest };

PlayAnswer play_answer(GameDataCenter& hub, const PlayedState& m, const Value& state, Sent sent) {
  PlayedState copy = m;
  copy.state = state;
  restore(hub, copy);
  PlayAnswer a;
  try {
    std::shared_ptr<const Value> shown = hub.snapshot_home();
    if (sent == Sent::Tap) shown.reset();
    a.result = hub.dispatch(m.next_command);
    if (sent == Sent::Tap) a.home = *hub.snapshot_home();
    a.state = hub.state();
  } catch (const std::exception&) {
    a.threw = true;
  }
  return a;
}

// The units a tap or a rest reads, found as `probe` finds them, with the
// answers compared as values (one run per unit: the whole answer is made once).
Reads probe_play(const PlayedState& m, Sent sent) {
  GameDataCenter& hub = played_hub();
  const PlayAnswer whole = play_answer(hub, m, m.state, sent);
  Reads r;
  for (const std::string& unit : units_of(m.state)) {
    const PlayAnswer without = play_answer(hub, m, without_unit(m.state, unit), sent);
    const bool same = without.threw == whole.threw && without.result == whole.result &&
                      without.home == whole.home && equal_without(without.state, whole.state, unit);
    if (!same) r.units.push_back(unit);
  }
  r.data = read_data(m.state, r.units);
  r.describe = std::to_string(r.units.size()) + " of " + std::to_string(units_of(m.state).size()) + " units";
  const bool games = std::find(r.units.begin(), r.units.end(), CHECKPOINT_GAMES) != r.units.end();
  r.describe += games ? ", checkpoint games in" : ", checkpoint games out";
  restore(hub, m);
  return r;
}

// One tap or rest timed from its moment: the median of its trials.
struct Timed {
  double subject_s = 0, floor_s = 0, ratio = 0;
  size_t floor_bytes = 0;
  std::string describe;
};

Timed time_play(const PlayedState& m, Sent sent, const std::string& key) {
  GameDataCenter& hub = played_hub();
  const Reads& reads = cached_reads(key, [&] { return probe_play(m, sent); });
  Pairs pairs;
  for (int trial = 0; trial < PLAY_TRIALS; ++trial) {
    restore(hub, m);
    std::shared_ptr<const Value> shown = hub.snapshot_home();
    if (sent == Sent::Tap) shown.reset();
    const double floor_s = time_print(reads.data);
    const auto t0 = Clock::now();
    Value result = hub.dispatch(m.next_command);
    std::shared_ptr<const Value> home = sent == Sent::Tap ? hub.snapshot_home() : nullptr;
    const double subject_s = seconds_since(t0);
    benchmark::DoNotOptimize(result);
    benchmark::DoNotOptimize(home.get());
    pairs.add(subject_s, floor_s);
  }
  Timed t;
  t.subject_s = median(pairs.subject);
  t.floor_s = median(pairs.floor);
  t.ratio = median(pairs.ratio);
  t.floor_bytes = compact_json(reads.data).size();
  t.describe = reads.describe;
  return t;
}

std::string tap_name(const RecordedTap& tap) {
  const Value& c = tap.command;
  std::string name = get_string(c, "type");
  for (const char* key : {"action_id", "source_id", "item_id", "building_id"})
    if (!get_string(c, key).empty()) name += " " + get_string(c, key);
  return name + " (day " + std::to_string(tap.day) +
         (tap.day_after != tap.day ? "->" + std::to_string(tap.day_after) : "") + ")";
}

// The nearest-rank percentile of the taps by subject time.
size_t rank_of(size_t count, double percentile) {
  const auto rank = static_cast<size_t>(std::ceil(percentile * static_cast<double>(count)));
  return std::clamp<size_t>(rank, 1, count) - 1;
}

// Every tap of the recorded play, each from its own moment: the 95th
// percentile against its target, the median beside it. The row's floor is the
// floor of the tap at the 95th percentile (each tap has its own).
void BM_PlayTaps(benchmark::State& st) {
  std::vector<std::pair<Timed, size_t>> taps;
  std::string error;
  for (auto _ : st) {
    taps.clear();
    PlayReplay replay(played_hub());
    while (!replay.done()) {
      taps.emplace_back(time_play(replay.moment(), Sent::Tap, "tap" + std::to_string(replay.index())),
                        replay.index());
      if (!replay.advance()) break;
    }
    error = replay.error();
    st.SetIterationTime(1e-3);
  }
  if (!error.empty() || taps.empty()) {
    st.SkipWithError(error.empty() ? "no recorded play" : error.c_str());
    return;
  }
  std::vector<std::pair<Timed, size_t>> by_time = taps;
  std::sort(by_time.begin(), by_time.end(),
            [](const auto& a, const auto& b) { return a.first.subject_s < b.first.subject_s; });
  const auto& p95 = by_time[rank_of(by_time.size(), 0.95)];
  const auto& mid = by_time[rank_of(by_time.size(), 0.5)];
  size_t over = 0;
  for (const auto& [t, i] : taps) over += t.subject_s * 1e6 > TAP_TARGET_US ? 1 : 0;
  Pairs one;
  one.add(p95.first.subject_s, p95.first.floor_s);
  st.counters["target_us"] = TAP_TARGET_US;
  st.counters["median_us"] = mid.first.subject_s * 1e6;
  st.counters["slowest_us"] = by_time.back().first.subject_s * 1e6;
  st.counters["taps"] = static_cast<double>(taps.size());
  st.counters["over_target"] = static_cast<double>(over);
  report(st, one, 0.0,
         "95th percentile of " + std::to_string(taps.size()) +
             " taps (command + home record): " + tap_name(recorded_play().at(p95.second)) + "; slowest " +
             tap_name(recorded_play().at(by_time.back().second)) + "; floor: " + p95.first.describe,
         p95.first.floor_bytes);
}

// Which of the play's rests a row times.
enum class RestRow { IntoDay, SlowestSingleDay, MonthClose };

void BM_PlayRest(benchmark::State& st, RestRow row, int64_t day) {
  const std::vector<PlayedRest>& rests = played_rests();
  std::vector<const PlayedRest*> chosen;
  for (const PlayedRest& r : rests) {
    const bool single = r.tap.day_after == r.tap.day + 1;
    if ((row == RestRow::IntoDay && single && r.tap.day_after == day) ||
        (row == RestRow::SlowestSingleDay && single) ||
        (row == RestRow::MonthClose && r.tap.day >= day && r.tap.day_after > r.tap.day + 1))
      chosen.push_back(&r);
  }
  if (chosen.empty()) {
    st.SkipWithError("the recorded play has no such rest");
    return;
  }
  std::vector<Timed> timed;
  for (auto _ : st) {
    timed.clear();
    for (const PlayedRest* r : chosen)
      timed.push_back(time_play(r->at, Sent::Rest, "rest" + std::to_string(r->play_index)));
    st.SetIterationTime(1e-3);
  }
  Pairs one;
  std::string what;
  size_t bytes = 0;
  if (row == RestRow::MonthClose) {
    // The month's close as played: every rest from the day on to the next month, added up.
    double subject = 0, floor = 0;
    for (size_t i = 0; i < chosen.size(); ++i) {
      subject += timed[i].subject_s;
      floor += timed[i].floor_s;
      bytes += timed[i].floor_bytes;
      what += (i ? " + " : "") + tap_name(chosen[i]->tap) + " " +
              std::to_string(llround(timed[i].subject_s * 1e6)) + "us (floor " + timed[i].describe + ")";
    }
    one.add(subject, floor);
    st.counters["target_us"] = MONTH_CLOSE_TARGET_US;
    what = "the rests from day " + std::to_string(day) + " to the next month, added: " + what;
  } else {
    size_t worst = 0;
    for (size_t i = 0; i < timed.size(); ++i)
      if (timed[i].subject_s > timed[worst].subject_s) worst = i;
    one.add(timed[worst].subject_s, timed[worst].floor_s);
    bytes = timed[worst].floor_bytes;
    st.counters["target_us"] = SINGLE_DAY_REST_TARGET_US;
    what = tap_name(chosen[worst]->tap);
    if (row == RestRow::SlowestSingleDay) {
      std::vector<double> all;
      for (const Timed& t : timed) all.push_back(t.subject_s * 1e6);
      st.counters["median_us"] = median(all);
      st.counters["rests"] = static_cast<double>(timed.size());
      what = "slowest of " + std::to_string(timed.size()) + " single-day rests: " + what;
    }
    what += "; floor: " + timed[worst].describe;
  }
  report(st, one, 0.0, what + HUB_HELD, bytes);
}

// The day-31 save as the session reads it: written by the repository, read
// back through it (checksum and all).
const Value& day31_save() {
  static const Value save = [] {
    GameDataCenter& hub = played_hub();
    const PlayedState& end = play_end();
    restore(hub, end);
    const std::string path = "user://bench/load/chapter1_save.json";
    files::make_dirs(files::globalize("user://bench/load"));
    SaveRepository::write_save_file(path, GameSaveCodec::to_save(hub, end.milestones));
    const Value read = SaveRepository::read_save_file(path);
    if (!get_bool(read, "ok")) std::fprintf(stderr, "bench: the day-31 save did not read back\n");
    return get_dict(read, "save");
  }();
  return save;
}

// A hub as the session makes one for a save, the save not yet loaded.
std::unique_ptr<GameDataCenter> hub_for(const Value& save) {
  return GameDataCenter::new_chapter1(GameDataCenter::chapter1_options_from_save(save));
}

// The session's load into a new hub: the record read from the file handed
// over, then the milestones handed to the detector.
Value session_load(GameDataCenter& hub, Value&& save) {
  Value milestones = Value::array();
  Value result = GameSaveCodec::load_save(hub, std::move(save), &milestones);
  if (hub.modules().milestone_detector && !milestones.empty())
    hub.modules().milestone_detector->load_achieved(milestones);
  return result;
}

enum class LoadRow { LoadHome, ReadFile, ColdRecord };

void BM_Load(benchmark::State& st, LoadRow row) {
  const Value& save = day31_save();
  if (save.empty()) {
    st.SkipWithError("no day-31 save");
    return;
  }
  // The cold record's floor: the units the full record reads of the loaded
  // state (found on the played hub), printed from it.
  const Reads* cold_reads = nullptr;
  Value loaded_state;
  if (row == LoadRow::ColdRecord) {
    std::unique_ptr<GameDataCenter> hub = hub_for(save);
    session_load(*hub, Value(save));
    PlayedState loaded;
    loaded.name = "loaded";
    loaded.state = hub->state();
    loaded.milestones = hub->modules().milestone_detector
                            ? hub->modules().milestone_detector->get_achieved_ids()
                            : Value::array();
    cold_reads = &cached_reads("cold_after_load", [&] {
      return probe(
          loaded, [](GameDataCenter& h, const std::string&) { return canonical_json(*h.snapshot()); }, false);
    });
    loaded_state = read_data(loaded.state, cold_reads->units);
  }
  const std::string path = "user://bench/load/chapter1_save.json";
  Pairs pairs;
  int64_t succeeded = 0;
  for (auto _ : st) {
    std::unique_ptr<GameDataCenter> hub = row == LoadRow::ReadFile ? nullptr : hub_for(save);
    Value read_record = save;  // the session's own record, as the repository read it
    double floor_s = 0, subject_s = 0;
    if (row == LoadRow::ReadFile) {
      floor_s = time_print(save);
      const auto t0 = Clock::now();
      Value read = SaveRepository::read_save_file(path);
      subject_s = seconds_since(t0);
      succeeded += get_bool(read, "ok") ? 1 : 0;
    } else if (row == LoadRow::LoadHome) {
      floor_s = time_print(save);
      const auto t0 = Clock::now();
      Value result = session_load(*hub, std::move(read_record));
      std::shared_ptr<const Value> home = hub->snapshot_home();
      subject_s = seconds_since(t0);
      succeeded += get_bool(result, "success") ? 1 : 0;
      benchmark::DoNotOptimize(home.get());
    } else {
      succeeded += get_bool(session_load(*hub, std::move(read_record)), "success") ? 1 : 0;
      floor_s = time_print(loaded_state);
      const auto t0 = Clock::now();
      std::shared_ptr<const Value> cold = hub->snapshot();
      subject_s = seconds_since(t0);
      benchmark::DoNotOptimize(cold.get());
    }
    st.SetIterationTime(subject_s);
    pairs.add(subject_s, floor_s);
  }
  st.counters["succeeded"] = static_cast<double>(succeeded) / static_cast<double>(st.iterations());
  if (row == LoadRow::LoadHome) st.counters["target_us"] = LOAD_HOME_TARGET_US;
  const std::string from = "the day-" + std::to_string(play_end().day) + " save of the recorded play";
  switch (row) {
    case LoadRow::LoadHome:
      report(st, pairs, 0.0,
             "load_save of " + from +
                 " (handed over, as the session does) into a new hub, then the home record; floor: print of "
                 "the record",
             compact_json(save).size());
      break;
    case LoadRow::ReadFile:
      report(st, pairs, 0.0, "the repository's read of " + from + "; floor: print of the record it gives",
             compact_json(save).size());
      break;
    case LoadRow::ColdRecord:
      report(st, pairs, COLD_AFTER_LOAD_TARGET,
             "the full record after a load of " + from + "; floor: " + cold_reads->describe,
             compact_json(loaded_state).size());
      break;
  }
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
  // The recorded play.
  manual(benchmark::RegisterBenchmark("play_taps/p95", BM_PlayTaps), 1);
  for (int64_t day : {7, 14, 21})
    manual(benchmark::RegisterBenchmark(("play_rest_into/day" + std::to_string(day)).c_str(), BM_PlayRest,
                                        RestRow::IntoDay, day),
           1);
  manual(benchmark::RegisterBenchmark("play_rest_single_day/slowest", BM_PlayRest, RestRow::SlowestSingleDay,
                                      int64_t{0}),
         1);
  manual(benchmark::RegisterBenchmark("play_rest_month_close/day25-31", BM_PlayRest, RestRow::MonthClose,
                                      int64_t{25}),
         1);
  manual(benchmark::RegisterBenchmark("play_load_home/day31", BM_Load, LoadRow::LoadHome), 20);
  manual(benchmark::RegisterBenchmark("play_read_save/day31", BM_Load, LoadRow::ReadFile), 20);
  manual(benchmark::RegisterBenchmark("play_cold_after_load/day31", BM_Load, LoadRow::ColdRecord), 20);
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
