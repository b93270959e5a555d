#!/usr/bin/env bash
# Builds the release benchmarks and runs them: every benchmark times the core
# and its floor (the compact print of the data it reads) in the same process
# and prints one table with every ratio, its floor and its verdict.
# Usage: scripts/bench.sh [build dir (default build/release)] [repetitions (default 3)] [filter]
# Exit status 1 when a target is missed.
# BENCH_ALLOCATORS=1 also times every subject in tolvash-bench (linked with
# mimalloc, as the game's binaries are) and tolvash-bench-plain (the system's
# allocator), in turn, two rounds each, and prints both side by side.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build/release}
reps=${2:-3}
filter=${3:-.}
if [[ ! -f "$dir/build.ninja" ]]; then
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVASH_BUILD_BENCH=ON >/dev/null
fi
# TOLVASH_JOBS caps the jobs on a shared machine, as in build.sh.
jobs=${TOLVASH_JOBS:-$(nproc 2>/dev/null || echo 4)}
targets=(tolvash-bench tolvash-bench-memory)
[[ "${BENCH_ALLOCATORS:-0}" == 1 ]] && targets+=(tolvash-bench-plain)
cmake --build "$dir" --parallel "$jobs" --target "${targets[@]}" >/dev/null

out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$dir/bin/tolvash-bench" --benchmark_filter="$filter" --benchmark_repetitions="$reps" --benchmark_format=json \
  --benchmark_out="$out" --benchmark_out_format=json >/dev/null 2>"$dir/bench-stderr.log"

echo "machine: $(nproc) cpus, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), load $(cut -d' ' -f1-3 /proc/loadavg)"
status=0
python3 - "$out" <<'PY' || status=1
import json, statistics, sys
runs = [b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("run_type") == "iteration"]
names = []
for b in runs:
    b["run_name"] = b["run_name"].split("/iterations")[0].removesuffix("/manual_time")
    if b["run_name"] not in names:
        names.append(b["run_name"])
missed = False
def us(x):
    return f"{x / 1000:.2f}ms" if x >= 10000 else f"{x:.0f}us"
rows = []
for name in names:
    reps = [b for b in runs if b["run_name"] == name]
    med = lambda key: statistics.median(r[key] for r in reps)
    spread = lambda key: f"{min(r[key] for r in reps):.2f}-{max(r[key] for r in reps):.2f}"
    bench, _, state = name.partition("/")
    target = reps[0]["target"]
    ratio = med("ratio")
    verdict = "-" if target <= 0 else ("meets" if ratio <= target else "MISSES")
    target_text = f"{target:g}" if target > 0 else "-"
    # A time a player feels (the recorded play's taps, rests and load): the
    # verdict is on the time, the ratio beside it tells a slow host from slow code.
    if reps[0].get("target_us", 0) > 0:
        target_us = reps[0]["target_us"]
        verdict = "meets" if med("subject_us") <= target_us else "MISSES"
        target_text = us(target_us)
    missed |= verdict == "MISSES"
    what = reps[0].get("label", "")
    extra = []
    for k in ("succeeded", "day_crossed", "hit_shared", "failures", "taps", "over_target", "rests"):
        if k in reps[0]:
            extra.append(f"{k}={med(k):g}")
    for k in ("median_us", "slowest_us"):
        if k in reps[0]:
            extra.append(f"{k.removesuffix('_us')}={us(med(k))}")
    if "hit_ratio" in reps[0]:
        extra.append(f"hit={med('hit_ratio'):.4f}x")
    rows.append((bench, state, f"{ratio:.2f}", spread("ratio"), target_text, verdict,
                 us(med("subject_us")), us(med("floor_us")), f"{med('floor_kb'):.0f}", what + ("; " + " ".join(extra) if extra else "")))
    if "wall_ratio" in reps[0]:
        rows.append((bench + "_wall", state, f"{med('wall_ratio'):.2f}", spread("wall_ratio"), "-", "-",
                     us(med("wall_us")), us(med("disk_floor_us")), f"{med('floor_kb'):.0f}",
                     "wall time vs the disk floor (reported beside the CPU ratio)"))
head = ("benchmark", "state", "ratio", "range", "target", "verdict", "subject", "floor", "floor_kb", "what / floor")
widths = [max(len(str(r[i])) for r in rows + [head]) for i in range(len(head) - 1)]
for r in [head] + rows:
    print("  ".join(str(c).ljust(w) for c, w in zip(r, widths)) + "  " + str(r[-1]))
sys.exit(1 if missed else 0)
PY
echo "memory: $("$dir/bin/tolvash-bench-memory" 2>/dev/null)"

if [[ "${BENCH_ALLOCATORS:-0}" == 1 ]]; then
  if ! ldd "$dir/bin/tolvash-bench" | grep -q mimalloc; then
    echo "allocator: tolvash-bench is not linked with mimalloc (not installed?): nothing to compare"
  else
    runs=()
    for round in 1 2; do
      for alloc in mimalloc plain; do
        f=$(mktemp)
        runs+=("$alloc:$f")
        bin="$dir/bin/tolvash-bench"
        [[ $alloc == plain ]] && bin="$dir/bin/tolvash-bench-plain"
        "$bin" --benchmark_filter="$filter" --benchmark_repetitions="$reps" --benchmark_format=json \
          --benchmark_out="$f" --benchmark_out_format=json >/dev/null 2>>"$dir/bench-stderr.log"
      done
    done
    echo "allocator: every subject with mimalloc and with the system's allocator (medians over both rounds)"
    python3 - "${runs[@]}" <<'PY'
import json, statistics, sys
times = {}
for arg in sys.argv[1:]:
    alloc, path = arg.split(":", 1)
    for b in json.load(open(path))["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        name = b["run_name"].split("/iterations")[0].removesuffix("/manual_time")
        times.setdefault(name, {}).setdefault(alloc, []).append(b["subject_us"])
print(f'{"benchmark":<36}{"system":>12}{"mimalloc":>12}{"system/mimalloc":>17}')
for name, t in times.items():
    p, m = statistics.median(t["plain"]), statistics.median(t["mimalloc"])
    print(f'{name:<36}{p:>10.0f}us{m:>10.0f}us{p / m:>17.2f}')
PY
    for r in "${runs[@]}"; do rm -f "${r#*:}"; done
  fi
fi

# Instruction counts of the recorded play's rows (callgrind), the figure that
# holds on a busy machine: every tap (command and home record), every rest, the
# load of the day-31 save with the home record, the full record after it, and
# the prints of the load's and the cold record's floors. BENCH_CALLGRIND=0 skips it.
if [[ "${BENCH_CALLGRIND:-1}" != 0 ]]; then
  if ! command -v valgrind >/dev/null; then
    echo "instructions: valgrind is not installed: not counted"
  elif ! cmake --build "$dir" --parallel "$jobs" --target tolvash-bench-profile >/dev/null 2>&1; then
    echo "instructions: tolvash-bench-profile is not built here (valgrind's callgrind.h missing?): not counted"
  else
    # The counts are made with the system's allocator (the figure earlier runs
    # compare with) and, where the game's binaries link mimalloc, again with it
    # preloaded, as the game runs: a cut that only spares the allocator shows
    # much less in the second.
    mi=$(ldd "$dir/bin/tolvash-bench" | awk '/libmimalloc/ {print $3; exit}')
    summary=$(cat <<'PY'
import glob, math, re, sys
counts = {}
for path in glob.glob(sys.argv[1] + "/cg.*.*"):
    name = total = None
    for line in open(path, errors="replace"):
        if line.startswith("desc: Trigger: Client Request: "):
            name = line.split("Client Request: ", 1)[1].strip()
        elif line.startswith("summary:"):
            total = int(line.split()[1])
            break
    if name and total is not None:
        counts[name] = total
if not counts:
    sys.exit("instructions: callgrind gave no counts")
def m(x):
    return f"{x / 1e6:.2f} M"
taps = sorted((v, k) for k, v in counts.items() if k.startswith("tap "))
rests = [(k, v) for k, v in counts.items() if k.startswith("rest ")]
def rank(n, p):
    return min(max(math.ceil(p * n), 1), n) - 1
def days(k):
    a, b = re.search(r"day (\d+)-(\d+)$", k).groups()
    return int(a), int(b)
rows = []
if taps:
    for label, p in (("median", 0.5), ("95th percentile", 0.95)):
        v, k = taps[rank(len(taps), p)]
        rows.append((f"play_taps ({label} of {len(taps)})", m(v), k.removeprefix("tap ")))
    rows.append(("play_taps (slowest)", m(taps[-1][0]), taps[-1][1].removeprefix("tap ")))
single = [(v, k) for k, v in rests if days(k)[1] == days(k)[0] + 1]
for day in (7, 14, 21, 30):
    for v, k in single:
        if days(k)[1] == day:
            rows.append((f"play_rest_into/day{day}", m(v), k.removeprefix("rest ")))
if single:
    v, k = max(single)
    rows.append((f"play_rest_single_day (slowest of {len(single)})", m(v), k.removeprefix("rest ")))
close = [(k, v) for k, v in rests if days(k)[0] >= 25 and days(k)[1] > days(k)[0] + 1]
if close:
    rows.append(("play_rest_month_close (added)", m(sum(v for _, v in close)),
                 " + ".join(f"{k.removeprefix('rest ')} {m(v)}" for k, v in close)))
for row, key, floor in (("play_read_save", "load read_save", None), ("play_load_home", "load load_home", "floor load_home"),
                        ("play_cold_after_load", "load cold", "floor cold")):
    if key in counts:
        what = "the repository's read of the file" if floor is None else \
            f"floor {m(counts[floor])}, {counts[key] / counts[floor]:.2f}x" if floor in counts else ""
        rows.append((row, m(counts[key]), what))
print(f"instructions (callgrind, each counted on its second run, {sys.argv[2]}):")
w = max(len(r[0]) for r in rows)
for r in rows:
    print(f"  {r[0]:<{w}}  {r[1]:>9}  {r[2]}")
PY
)
    count() {  # label, then the environment to run under
      local label=$1 cg
      shift
      cg=$(mktemp -d)
      env "$@" valgrind --tool=callgrind --collect-atstart=no --dump-instr=no --callgrind-out-file="$cg/cg.%p" \
        "$dir/bin/tolvash-bench-profile" play all >/dev/null 2>>"$dir/bench-stderr.log" || status=1
      python3 -c "$summary" "$cg" "$label" || status=1
      rm -rf "$cg"
    }
    count "system allocator"
    if [[ -n "$mi" && -f "$mi" ]]; then
      count "mimalloc preloaded, as the game runs" LD_PRELOAD="$mi"
    else
      echo "instructions with mimalloc: the game's binaries do not link it here: not counted"
    fi
  fi
fi

# The loop's idle CPU in a window, its quick run (says so and skips where
# there is no display; the full run, scripts/idle-cpu.sh alone, takes ~25 min).
cmake --build "$dir" --parallel "$jobs" --target tolvash >/dev/null
"$root/scripts/idle-cpu.sh" --quick "$dir"
exit $status
