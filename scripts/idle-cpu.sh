#!/usr/bin/env bash
# The game's CPU while nobody touches it: the main menu (its particle field
# and slideshow run) and the world hub (nothing runs), each left alone in a
# window, measured over all the process's threads from /proc. Needs a display
# (an X server such as Xvfb is enough); without one it says so and measures
# nothing.
# Usage: scripts/idle-cpu.sh [build dir (default build/release)] [seconds (default 20)]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build/release}
seconds=${2:-20}
warmup=8
bin="$dir/bin/tolvash"
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "idle cpu: no display here, not measured (run under a display, e.g. xvfb-run -a scripts/idle-cpu.sh)"
  exit 0
fi
if [[ ! -x "$bin" ]]; then
  echo "idle cpu: $bin is not built, not measured"
  exit 0
fi
hz=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
measure() {
  local name=$1
  shift
  local user log
  user=$(mktemp -d)
  log="$user/frames.log"
  TOLVASH_FRAME_STATS=1 "$bin" --user-data "$user" "$@" >/dev/null 2>"$log" &
  local pid=$!
  sleep "$warmup"
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "idle cpu: $name did not keep running, not measured"
    rm -rf "$user"
    return
  fi
  local t0 t1 l0 l1
  t0=$(cpu_ticks "$pid")
  l0=$(wc -l <"$log")
  sleep "$seconds"
  t1=$(cpu_ticks "$pid")
  l1=$(wc -l <"$log")
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  # The loop's own lines every 5 s (or at its next wake when idle longer).
  local frames
  frames=$(sed -n "$((l0 + 1)),${l1}p" "$log" | awk '/\[APP\] frames:/ { run += $3; drawn += $5; s += $8 }
    END { if (s > 0) printf "%.1f frames run, %.1f drawn a second", run / s, drawn / s; else print "no frame run" }')
  rm -rf "$user"
  awk -v name="$name" -v d=$((t1 - t0)) -v hz="$hz" -v s="$seconds" -v f="$frames" \
    'BEGIN { printf "idle cpu: %-10s %5.1f %% of one core over %d s (all threads); %s\n", name, 100 * d / hz / s, s, f }'
}
echo "idle cpu: display ${DISPLAY:-$WAYLAND_DISPLAY}, audio driver ${SDL_AUDIODRIVER:-as SDL picks}, load $(cut -d' ' -f1-3 /proc/loadavg)"
measure "main menu"
measure "world hub" --route world_hub
