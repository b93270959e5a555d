#!/usr/bin/env bash
# Configures and builds one configuration: release (default), debug or asan.
# Usage: scripts/build.sh [release|debug|asan] [ninja targets...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
config=${1:-release}
shift || true
case "$config" in
  release) args=(-DCMAKE_BUILD_TYPE=Release) ;;
  debug)   args=(-DCMAKE_BUILD_TYPE=Debug) ;;
  asan)    args=(-DCMAKE_BUILD_TYPE=Debug -DTOLVASH_SANITIZE=ON) ;;
  *) echo "build.sh: unknown configuration '$config' (release, debug, asan)" >&2; exit 2 ;;
esac
dir="$root/build/$config"
if [[ ! -f "$dir/build.ninja" ]]; then
  cmake -S "$root" -B "$dir" -G Ninja "${args[@]}" >/dev/null
fi
# TOLVASH_JOBS caps the jobs on a shared machine.
jobs=${TOLVASH_JOBS:-$(nproc 2>/dev/null || echo 4)}
cmake --build "$dir" --parallel "$jobs" ${1:+--target "$@"}
