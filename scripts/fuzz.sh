#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a short time.
# Usage: scripts/fuzz.sh [seconds per target, default 30]
# Findings (crash-*, leak-*, timeout-* files) are left in build/fuzz/findings/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-${FUZZ_SECONDS:-30}}
dir="$root/build/fuzz"

clangxx=$(command -v clang++ || command -v clang++-14 || true)
clangc=$(command -v clang || command -v clang-14 || true)
if [[ -z "$clangxx" || -z "$clangc" ]]; then
  echo "fuzz.sh: clang is not installed; skipping the fuzz targets (apt-get install clang)" >&2
  exit 0
fi
# libFuzzer's runtime ships in libclang-rt-14-dev on Debian.
if ! echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long){return 0;}' |
    "$clangxx" -x c++ -fsanitize=fuzzer -o /dev/null - 2>/dev/null; then
  if [[ $(id -u) -eq 0 ]] && command -v apt-get >/dev/null; then
    echo "fuzz.sh: installing libclang-rt-14-dev for the libFuzzer runtime" >&2
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends libclang-rt-14-dev >&2 || true
  fi
  if ! echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long){return 0;}' |
      "$clangxx" -x c++ -fsanitize=fuzzer -o /dev/null - 2>/dev/null; then
    echo "fuzz.sh: clang has no libFuzzer runtime (libclang-rt-14-dev); skipping the fuzz targets" >&2
    exit 0
  fi
fi

cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER="$clangc" -DCMAKE_CXX_COMPILER="$clangxx" \
  -DTOLVASH_FUZZ=ON -DTOLVASH_BUILD_GFX=OFF -DTOLVASH_BUILD_TESTS=OFF -DTOLVASH_BUILD_BENCH=OFF >/dev/null
jobs=$(( $(nproc 2>/dev/null || echo 4) > 6 ? 6 : $(nproc 2>/dev/null || echo 4) ))
cmake --build "$dir" --parallel "$jobs" --target fuzz_load_save fuzz_cli_request tolvash-cli

# Seeds: a real save record and a few runner requests.
corpus="$dir/corpus"
mkdir -p "$corpus/load_save" "$corpus/cli_request" "$dir/findings"
seed_home=$(mktemp -d)
trap 'rm -rf "$seed_home"' EXIT
printf '%s\n' '{"op":"new_game"}' '{"op":"dispatch","command":{"type":"survival.execute_action","action_id":"daily_water_plan"}}' \
  '{"op":"to_save"}' | ASAN_OPTIONS=detect_leaks=0 "$dir/bin/tolvash-cli" --user-data "$seed_home" 2>/dev/null |
  tail -n 1 | python3 -c 'import json,sys; print(json.dumps(json.loads(sys.stdin.read())["result"], ensure_ascii=False, separators=(",",":")))' \
  > "$corpus/load_save/new_game_save.json" || echo "fuzz.sh: could not make the save seed; fuzzing from nothing" >&2
printf '%s' '{"op":"ping"}' > "$corpus/cli_request/ping"
printf '%s' '{"op":"dispatch","command":{"type":"survival.execute_action","action_id":"rest_conserve"}}' > "$corpus/cli_request/dispatch"
printf '%s' '{"op":"preview","command":{"type":"calendar.advance_period"}}' > "$corpus/cli_request/preview"
printf '%s' '{"op":"snapshot","screen":"farm"}' > "$corpus/cli_request/snapshot"
printf '%s' '{"op":"load_save","save":{"version":12,"state":{}}}' > "$corpus/cli_request/load_save"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
for target in load_save cli_request; do
  echo "fuzz.sh: fuzz_$target for ${seconds}s" >&2
  "$dir/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 -timeout=10 \
    -artifact_prefix="$dir/findings/${target}-" -print_final_stats=1 "$corpus/$target" || status=1
done
if [[ $status -ne 0 ]]; then
  echo "fuzz.sh: findings in $dir/findings" >&2
fi
exit $status
