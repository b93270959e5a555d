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
    missed |= verdict == "MISSES"
    what = reps[0].get("label", "")
    extra = []
    for k in ("succeeded", "day_crossed", "hit_shared", "failures"):
        if k in reps[0]:
            extra.append(f"{k}={med(k):g}")
    if "hit_ratio" in reps[0]:
        extra.append(f"hit={med('hit_ratio'):.4f}x")
    rows.append((bench, state, f"{ratio:.2f}", spread("ratio"), f"{target:g}" if target > 0 else "-", verdict,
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

# The loop's idle CPU in a window (says so and skips where there is no display).
cmake --build "$dir" --parallel "$jobs" --target tolvash >/dev/null
"$root/scripts/idle-cpu.sh" "$dir"
exit $status
