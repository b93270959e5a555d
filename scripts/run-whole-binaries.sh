#!/usr/bin/env bash
# Runs each test binary of a build whole, in one process (CTest runs every
# case in a process of its own, which hides a case that breaks the ones after
# it: a log sink left pointing into a finished fixture, a GL context left
# current, a singleton left seeded). The binaries run side by side.
# Usage: scripts/run-whole-binaries.sh [build dir, default build/release]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$(cd "${1:-$root/build/release}" && pwd)
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
declare -A pids
for bin in "$dir"/tests/*_tests; do
  [[ -x "$bin" ]] || continue
  name=$(basename "$bin")
  # From the build's tests folder, as CTest runs them.
  (cd "$dir/tests" && "$bin" --gtest_brief=1 >"$dir/whole-$name.log" 2>&1) &
  pids[$name]=$!
done
failed=0
for name in "${!pids[@]}"; do
  if wait "${pids[$name]}"; then
    echo "whole run passed: $name"
  else
    failed=1
    echo "whole run FAILED: $name (log: $dir/whole-$name.log)"
    grep -E "^\[  FAILED  \]|Failure|Segmentation|Aborted" "$dir/whole-$name.log" | head -40
  fi
done
exit $failed
