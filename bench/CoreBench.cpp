// The core's costs against their floors. Every benchmark times its subject and
// its floor in the same iteration and reports the median of the per-iteration
// ratios ("ratio"), the target it must meet ("target"), both medians in
// microseconds and a label "meets" or "MISSES". Reported time is the subject's.
//
// Sections: shared reporting; command; snapshot; set-up; save; auto-save share.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchGame.h"
#include "engine/core/Files.h"
#include "engine/core/Value.h"
#include "services/save/SaveRepository.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/GameSaveCodec.h"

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

void report(benchmark::State& st, Pairs& p, double target) {
  const double ratio = median(p.ratio);
  st.counters["ratio"] = ratio;
  st.counters["target"] = target;
  st.counters["subject_us"] = median(p.subject) * 1e6;
  st.counters["floor_us"] = median(p.floor) * 1e6;
  st.SetLabel(ratio <= target ? "meets" : "MISSES");
}

// One hub played through the scripted ten days, shared by the benchmarks.
GameDataCenter& ten_day_hub() {
  static std::unique_ptr<GameDataCenter> hub = [] {
    init_roots();
    return played_hub(10);
  }();
  return *hub;
}

// CPU seconds of this thread (the part of a save that is not waiting on disk).
double thread_cpu_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double time_serialisation(const Value& state) {
  const auto t0 = Clock::now();
  std::string text = canonical_json(state);
  benchmark::DoNotOptimize(text.data());
  return seconds_since(t0);
}

// ============================================================================
// Command: one dispatch of the fixed mix vs one canonical serialisation
// ============================================================================

void BM_Command(benchmark::State& st) {
  GameDataCenter& hub = ten_day_hub();
  const Value start = hub.state();
  const std::vector<Value> mix = command_mix();
  Pairs pairs;
  int64_t succeeded = 0;
  for (auto _ : st) {
    hub.replace_state(start);
    const double floor_s = time_serialisation(hub.state());
    const auto t0 = Clock::now();
    for (const Value& command : mix) {
      Value result = hub.dispatch(command);
      succeeded += get_bool(result, "success") ? 1 : 0;
      benchmark::DoNotOptimize(result);
    }
    const double subject_s = seconds_since(t0) / static_cast<double>(mix.size());
    st.SetIterationTime(subject_s);
    pairs.add(subject_s, floor_s);
  }
  hub.replace_state(start);
  st.counters["commands"] = static_cast<double>(mix.size());
  st.counters["succeeded"] = static_cast<double>(succeeded) / static_cast<double>(st.iterations());
  st.counters["state_kb"] = static_cast<double>(canonical_json(start).size()) / 1024.0;
  report(st, pairs, 2.0);
}
BENCHMARK(BM_Command)->UseManualTime()->Iterations(30)->Unit(benchmark::kMicrosecond);

// ============================================================================
// Snapshot: a cold snapshot after a change vs one serialisation; the second
// call without change must be a cache hit
// ============================================================================

void BM_Snapshot(benchmark::State& st) {
  GameDataCenter& hub = ten_day_hub();
  const Value start = hub.state();
  Pairs pairs;
  std::vector<double> hit_ratio;
  bool always_hit = true;
  for (auto _ : st) {
    hub.replace_state(start);  // a change: drops every snapshot cache
    const double floor_s = time_serialisation(hub.state());
    auto t0 = Clock::now();
    std::shared_ptr<const Value> cold = hub.snapshot();
    const double cold_s = seconds_since(t0);
    t0 = Clock::now();
    std::shared_ptr<const Value> warm = hub.snapshot();
    const double warm_s = seconds_since(t0);
    always_hit = always_hit && warm == cold;
    st.SetIterationTime(cold_s);
    pairs.add(cold_s, floor_s);
    hit_ratio.push_back(warm_s / floor_s);
  }
  st.counters["hit_ratio"] = median(hit_ratio);
  st.counters["hit_shared"] = always_hit ? 1 : 0;
  report(st, pairs, 3.0);
}
BENCHMARK(BM_Snapshot)->UseManualTime()->Iterations(40)->Unit(benchmark::kMicrosecond);

// ============================================================================
// Set-up: new_chapter1 vs reading and parsing the same packaged files
// ============================================================================

// The packaged files a new hub reads with the default options: the chapter's
// data files, the default profile's overlays and the release settings.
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

double time_parse_files(const std::vector<std::string>& paths) {
  const auto t0 = Clock::now();
  for (const std::string& path : paths) {
    auto text = files::read_text(path);
    auto parsed = text ? parse_json(*text) : std::nullopt;
    benchmark::DoNotOptimize(parsed);
  }
  return seconds_since(t0);
}

void BM_SetUp(benchmark::State& st) {
  init_roots();
  const std::vector<std::string> paths = setup_files();
  Pairs pairs;
  for (auto _ : st) {
    const double floor_s = time_parse_files(paths);
    const auto t0 = Clock::now();
    std::unique_ptr<GameDataCenter> hub = GameDataCenter::new_chapter1();
    benchmark::DoNotOptimize(hub.get());
    const double subject_s = seconds_since(t0);
    hub.reset();
    st.SetIterationTime(subject_s);
    pairs.add(subject_s, floor_s);
  }
  st.counters["files"] = static_cast<double>(paths.size());
  report(st, pairs, 2.0);
}
BENCHMARK(BM_SetUp)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

// ============================================================================
// Save: the repository's whole write vs the file work it cannot avoid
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
// file, each flushed with fsync, then the rename.
double time_floor_write(const std::string& main, const std::string& bytes) {
  const auto t0 = Clock::now();
  auto old = files::read_text(main);
  bool ok = old && write_synced(main + ".bak", *old);
  ok = ok && write_synced(main + ".tmp", bytes);
  ok = ok && std::rename((main + ".tmp").c_str(), main.c_str()) == 0;
  const double s = seconds_since(t0);
  if (!ok) std::fprintf(stderr, "floor write failed: %s\n", main.c_str());
  return s;
}

void BM_Save(benchmark::State& st) {
  GameDataCenter& hub = ten_day_hub();
  const std::string path = "user://bench/save/chapter1_save.json";
  const std::string floor_main = files::globalize("user://bench/floor/chapter1_save.json");
  files::make_dirs(files::globalize("user://bench/save"));
  files::make_dirs(files::globalize("user://bench/floor"));
  const Value record = GameSaveCodec::to_save(hub);
  if (!get_bool(SaveRepository::write_save_file(path, record), "ok")) {
    st.SkipWithError("the first write failed");
    return;
  }
  const std::string bytes = files::read_text(files::globalize(path)).value_or("");
  files::write_text(floor_main, bytes);
  Pairs pairs;
  std::vector<double> cpu;
  int64_t failures = 0;
  for (auto _ : st) {
    const double floor_s = time_floor_write(floor_main, bytes);
    // The game hands the worker its own record by move (made on the main
    // thread, timed by the auto-save share); so does the bench, outside the clock.
    Value handed = record;
    const double cpu0 = thread_cpu_seconds();
    const auto t0 = Clock::now();
    Value result = SaveRepository::write_save_file(path, std::move(handed));
    const double subject_s = seconds_since(t0);
    cpu.push_back(thread_cpu_seconds() - cpu0);
    failures += get_bool(result, "ok") ? 0 : 1;
    st.SetIterationTime(subject_s);
    pairs.add(subject_s, floor_s);
  }
  st.counters["failures"] = static_cast<double>(failures);
  st.counters["file_kb"] = static_cast<double>(bytes.size()) / 1024.0;
  st.counters["subject_cpu_us"] = median(cpu) * 1e6;
  report(st, pairs, 1.3);
}
BENCHMARK(BM_Save)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

// ============================================================================
// Auto-save share: what the session does on the main thread before it hands
// the write to the worker pool (the save record of the hub, stamped) vs one
// serialisation
// ============================================================================

void BM_AutoSaveMainThread(benchmark::State& st) {
  GameDataCenter& hub = ten_day_hub();
  const Value milestones = Value::array();
  Pairs pairs;
  for (auto _ : st) {
    const double floor_s = time_serialisation(hub.state());
    const auto t0 = Clock::now();
    Value payload = GameSaveCodec::to_save(hub, milestones);
    Value& state = payload["state"];
    state["playtime_seconds"] = get_int(state, "playtime_seconds", 0) + 1;
    state["updated_at"] = static_cast<int64_t>(0);
    benchmark::DoNotOptimize(payload);
    const double subject_s = seconds_since(t0);
    st.SetIterationTime(subject_s);
    pairs.add(subject_s, floor_s);
  }
  report(st, pairs, 1.0);
}
BENCHMARK(BM_AutoSaveMainThread)->UseManualTime()->Iterations(50)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tv::bench

BENCHMARK_MAIN();
