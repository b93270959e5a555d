#!/usr/bin/env bash
# Builds the release benchmarks and runs them: every benchmark times the core
# and its floor in the same process and prints the ratio against its target.
# Usage: scripts/bench.sh [build dir (default build/release)] [repetitions (default 3)]
# Exit status 1 when a target is missed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build/release}
reps=${2:-3}
if [[ ! -f "$dir/build.ninja" ]]; then
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVASH_BUILD_BENCH=ON >/dev/null
fi
jobs=$(nproc 2>/dev/null || echo 4)
cmake --build "$dir" --parallel "$jobs" --target tolvash-bench tolvash-bench-memory >/dev/null

out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$dir/bin/tolvash-bench" --benchmark_repetitions="$reps" --benchmark_format=json \
  --benchmark_out="$out" --benchmark_out_format=json >/dev/null 2>"$dir/bench-stderr.log"

echo "machine: $(nproc) cpus, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
status=0
python3 - "$out" <<'PY' || status=1
import json, statistics, sys
runs = [b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("run_type") == "iteration"]
names = []
for b in runs:
    b["run_name"] = b["run_name"].split("/")[0]
    if b["run_name"] not in names:
        names.append(b["run_name"])
missed = False
print(f'{"benchmark":<24}{"ratio":>8}{"target":>8}{"subject":>14}{"floor":>14}  verdict  extra')
for name in names:
    rows = [b for b in runs if b["run_name"] == name]
    med = lambda key: statistics.median(r[key] for r in rows)
    ratio, target = med("ratio"), rows[0]["target"]
    ok = ratio <= target
    missed |= not ok
    extra = {k: round(med(k), 4) for k in rows[0] if k in ("hit_ratio", "hit_shared", "succeeded", "commands", "state_kb", "files", "file_kb", "failures", "subject_cpu_us")}
    print(f'{name.removeprefix("BM_"):<24}{ratio:>8.3f}{target:>8.2f}{med("subject_us"):>12.1f}us{med("floor_us"):>12.1f}us  {"meets " if ok else "MISSES"}   {extra}')
sys.exit(1 if missed else 0)
PY
echo "memory: $("$dir/bin/tolvash-bench-memory" 2>/dev/null)"
exit $status
