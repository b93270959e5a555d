#!/usr/bin/env bash
# The game's CPU while nobody touches it: the main menu (its particle field
# and slideshow run), the world hub with the guide's first card, the world hub
# after the guide and the waking story (nothing runs), and an objective card
# whose gold frame pulses without end (the kit gallery's feedback page), each
# left alone in a window, measured over all the process's threads from /proc.
# Needs a display (an X server such as Xvfb is enough); without one it says so
# and measures nothing. The scenes reached by taps need xdotool; without it
# they are skipped with a word.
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
# Taps at design points (1080 wide) of the game's window, a pause after each.
tap_design() {
  local pid=$1 x=$2 y=$3 wid
  wid=$(xdotool search --pid "$pid" --onlyvisible 2>/dev/null | head -1)
  [[ -n "$wid" ]] || return 1
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  xdotool mousemove --window "$wid" $((x * WIDTH / 1080)) $((y * WIDTH / 1080)) click 1
  sleep 2.5
}
# measure NAME "x,y x,y ..." [game arguments]: the taps run after the warm-up,
# then the game settles for the warm-up again before it is measured.
measure() {
  local name=$1 taps=$2
  shift 2
  if [[ -n "$taps" ]] && ! command -v xdotool >/dev/null; then
    echo "idle cpu: $name needs taps and xdotool is not installed, not measured"
    return
  fi
  local user log
  user=$(mktemp -d)
  log="$user/frames.log"
  TOLVASH_FRAME_STATS=1 "$bin" --user-data "$user" "$@" >/dev/null 2>"$log" &
  local pid=$!
  sleep "$warmup"
  if [[ -n "$taps" ]]; then
    local t
    for t in $taps; do tap_design "$pid" "${t%,*}" "${t#*,}" || break; done
    sleep "$warmup"
  fi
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
  # Each line also says what share of the window a drawn frame drew (all of
  # it, or only the boxes that changed).
  frames=$(sed -n "$((l0 + 1)),${l1}p" "$log" | awk '/\[APP\] frames:/ {
      run += $3; drawn += $5; s += $8
      if (match($0, /, [0-9.]+ % of the window/)) { px += $5 * substr($0, RSTART + 2, RLENGTH - 17); shared += $5 }
    }
    END {
      if (s <= 0) { print "no frame run"; exit }
      printf "%.1f frames run, %.1f drawn a second", run / s, drawn / s
      if (shared > 0) printf " (%.1f %% of the window each)", px / shared
    }')
  rm -rf "$user"
  awk -v name="$name" -v d=$((t1 - t0)) -v hz="$hz" -v s="$seconds" -v f="$frames" \
    'BEGIN { printf "idle cpu: %-19s %5.1f %% of one core over %d s (all threads); %s\n", name, 100 * d / hz / s, s, f }'
}
echo "idle cpu: display ${DISPLAY:-$WAYLAND_DISPLAY}, audio driver ${SDL_AUDIODRIVER:-as SDL picks}, load $(cut -d' ' -f1-3 /proc/loadavg)"
measure "main menu" ""
measure "world hub" "" --route world_hub
# Skip the first guide, open and skip the hub's own guide, read the waking story.
measure "hub after the guide" "753,1781 540,1133 900,400 807,1512 700,1453 700,1453 700,1453 700,1453 700,1453" \
  --route world_hub
# The kit gallery's feedback page: three action cards, the second one the objective.
measure "objective card" "900,160" --route gallery
