#!/usr/bin/env bash
# The game's CPU while nobody touches it: every route of a new game (the
# ones `tolvash --help` lists, the main menu first), and the world hub after
# the guide and the waking story, each left alone in a window and measured
# over all the process's threads from /proc. A route settles first (its
# opening animations and any intro that comes up by itself); the world hub is
# watched for three minutes, since the screen's own intro opens over the
# first-session guide after a minute, and its minutes are reported apart.
# For each it prints the CPU, the frames run and drawn a second, the share of
# the window a drawn frame drew, and what asked for the frames (the loop's
# own statistics, TOLVASH_FRAME_STATS).
# Needs a display (an X server such as Xvfb is enough); without one it says so
# and measures nothing. The hub after the guide is reached by taps and needs
# xdotool; without it that one is skipped with a word.
# TOLVASH_WHOLE_PRESENT=1 in the environment shows every frame whole (no
# part-window present), for a comparison.
# Usage: scripts/idle-cpu.sh [--quick] [build dir (default build/release)] [route ...]
#   --quick  8 s a route after 4 s to settle, the hub 70 s (still past its intro)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=30 warmup=8 hub_first=60 hub_rest=120
if [[ "${1:-}" == "--quick" ]]; then
  seconds=8 warmup=4 hub_first=60 hub_rest=10
  shift
fi
dir=${1:-$root/build/release}
shift || true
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
  wid=$(xdotool search --pid "$pid" 2>/dev/null | tail -1)
  [[ -n "$wid" ]] || return 1
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  xdotool mousemove --window "$wid" $((x * WIDTH / 1080)) $((y * WIDTH / 1080)) click 1
  sleep 2.5
}
# The loop's lines between two line counts of its log: frames run and drawn a
# second, the share of the window each drawn frame drew, and the last word on
# what wanted the frames. The first line written in a watch counts frames from
# before it began (the route's opening), so it is left out when another follows.
frames_between() {
  sed -n "$(($2 + 1)),${3}p" "$1" | { grep -F '[APP] frames:' || true; } | awk 'NR == 1 { first = $0; next } { print } END { if (NR == 1) print first }' |
    awk '/\[APP\] frames:/ {
      run += $3; drawn += $5; s += $8
      if (match($0, /, [0-9.]+ % of the window/)) { px += $5 * substr($0, RSTART + 2, RLENGTH - 17); shared += $5 }
      wanted = ""
      if (match($0, /; wanted by .*/)) wanted = substr($0, RSTART + 12)
    }
    END {
      if (s <= 0) { print "no frame run"; exit }
      printf "%.1f run, %.1f drawn a second", run / s, drawn / s
      if (shared > 0) printf " (%.1f %% of the window each)", px / shared
      if (wanted != "") printf "; wanted by %s", wanted
    }'
}
# measure NAME "x,y x,y ..." "SEGMENT ..." [game arguments]: the taps run after
# the warm-up, then the game settles for the warm-up again; each segment (in
# seconds) is measured and reported on its own line.
measure() {
  local name=$1 taps=$2 segments=$3
  shift 3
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
  local seg from=$warmup label
  for seg in $segments; do
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "idle cpu: $name did not keep running, not measured"
      break
    fi
    local t0 t1 l0 l1
    t0=$(cpu_ticks "$pid")
    l0=$(wc -l <"$log")
    sleep "$seg"
    t1=$(cpu_ticks "$pid")
    # The loop writes its line every 5 s, or at its next wake when it slept longer.
    l1=$(wc -l <"$log")
    label=$name
    [[ "$segments" == *" "* ]] && label="$name (${from}-$((from + seg)) s)"
    awk -v name="$label" -v d=$((t1 - t0)) -v hz="$hz" -v s="$seg" -v f="$(frames_between "$log" "$l0" "$l1")" \
      'BEGIN { printf "idle cpu: %-34s %5.1f %% of one core over %3d s; %s\n", name, 100 * d / hz / s, s, f }'
    from=$((from + seg))
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  rm -rf "$user"
}
routes=("$@")
if [[ ${#routes[@]} -eq 0 ]]; then
  mapfile -t routes < <("$bin" --help | awk '/^Routes:/ { on = 1; next } on && NF { print $1 }' | grep -v gallery)
fi
echo "idle cpu: display ${DISPLAY:-$WAYLAND_DISPLAY}, audio driver ${SDL_AUDIODRIVER:-as SDL picks}, load $(cut -d' ' -f1-3 /proc/loadavg)"
for route in "${routes[@]}"; do
  case "$route" in
    main_menu) measure "$route" "" "$seconds" ;;
    world_hub) measure "$route" "" "$hub_first $hub_rest" --route world_hub ;;
    *) measure "$route" "" "$seconds" --route "$route" ;;
  esac
done
if [[ $# -eq 0 ]]; then
  # Skip the first guide, open and skip the hub's own guide, read the waking story.
  measure "world_hub after the guide" "753,1781 540,1133 900,400 807,1512 700,1453 700,1453 700,1453 700,1453 700,1453" \
    "$seconds" --route world_hub
fi
