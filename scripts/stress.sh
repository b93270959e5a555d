#!/usr/bin/env bash
# The reliability harness at full strength: 1000 kills during saves (and 100
# each during session saves and during a slot's first save through the
# runner), a 365-day soak, more damaged files and more hostile commands than
# CI runs, two processes saving one slot; then two runners saving one slot
# side by side (with the lock file made immutable too), the runner and the game
# with the slot's lock held elsewhere, an old save with a long text to upgrade,
# a request naming a key twice, and the runner and the game over 100 GB sparse
# files.
# Usage: scripts/stress.sh [release|debug|asan]   (default release)
# Counts can be changed through the same variables the tests read.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
config=${1:-release}
"$root/scripts/build.sh" "$config" reliability_tests tolvash-cli tolvash

export TOLVASH_CRASH_KILLS=${TOLVASH_CRASH_KILLS:-1000}
export TOLVASH_SOAK_DAYS=${TOLVASH_SOAK_DAYS:-365}
export TOLVASH_DAMAGE_FLIPS=${TOLVASH_DAMAGE_FLIPS:-1000}
export TOLVASH_DAMAGE_VALUES_PER_KEY=${TOLVASH_DAMAGE_VALUES_PER_KEY:-13}
export TOLVASH_HOSTILE_PER_TYPE=${TOLVASH_HOSTILE_PER_TYPE:-60}
export TOLVASH_TWO_WRITER_SAVES=${TOLVASH_TWO_WRITER_SAVES:-1000}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

report="$root/build/$config/reliability_stress.xml"
"$root/build/$config/tests/reliability_tests" --gtest_output="xml:$report"
echo "stress.sh: figures in $report (kills, first_save_kills, files_tried, record_flips_tried," \
  "states_tried, commands_tried, soak_days)" >&2

# --- Two runners, one slot: every save answered ok, the slot reads whole -------
bin="$root/build/$config/bin"
work=$(mktemp -d "${TMPDIR:-/tmp}/tolvash-stress-XXXXXX")
trap 'rm -rf "$work"' EXIT
saves=${TOLVASH_RUNNER_SAVES:-200}
runner_input() {
  echo '{"op":"new_game"}'
  for ((i = 0; i < saves; i++)); do
    echo '{"op":"dispatch","command":{"type":"survival.execute_action","action_id":"rest_conserve"}}'
    echo '{"op":"save","slot":"slot_01"}'
  done
}
runner_input | "$bin/tolvash-cli" --user-data "$work/two" > "$work/a.out" 2>/dev/null &
runner_input | "$bin/tolvash-cli" --user-data "$work/two" > "$work/b.out" 2>/dev/null &
wait
ok=$(cat "$work/a.out" "$work/b.out" | grep -c '"slot_id":"slot_01"' || true)
failed=$(cat "$work/a.out" "$work/b.out" | grep -c '"ok":false' || true)
loaded=$(echo '{"op":"load","slot":"slot_01"}' | "$bin/tolvash-cli" --user-data "$work/two" 2>/dev/null)
echo "stress.sh: two runners: $ok saves answered ok of $((2 * saves)), $failed failed" >&2
[[ $ok -eq $((2 * saves)) && $failed -eq 0 ]] || { echo "stress.sh: a save of two runners failed" >&2; exit 1; }
grep -q '"title":"账本续上"' <<<"$loaded" && grep -q '"notice":""' <<<"$loaded" ||
  { echo "stress.sh: the slot two runners saved does not read whole: $loaded" >&2; exit 1; }

# --- An immutable lock file: still locked, the same two runners lose nothing ---
dir="$work/immutable"
echo '{"op":"new_game"}
{"op":"save","slot":"slot_01"}' | "$bin/tolvash-cli" --user-data "$dir" >/dev/null 2>&1
lock="$dir/saves/unbound/slot_01/chapter1_save.json.lock"
if chattr +i "$lock" 2>/dev/null; then
  runner_input | "$bin/tolvash-cli" --user-data "$dir" > "$work/a.out" 2>/dev/null &
  runner_input | "$bin/tolvash-cli" --user-data "$dir" > "$work/b.out" 2>/dev/null &
  wait
  chattr -i "$lock"
  ok=$(cat "$work/a.out" "$work/b.out" | grep -c '"slot_id":"slot_01"' || true)
  loaded=$(echo '{"op":"load","slot":"slot_01"}' | "$bin/tolvash-cli" --user-data "$dir" 2>/dev/null)
  echo "stress.sh: an immutable lock file: $ok saves answered ok of $((2 * saves))" >&2
  [[ $ok -eq $((2 * saves)) ]] && grep -q '"title":"账本续上"' <<<"$loaded" ||
    { echo "stress.sh: two runners over an immutable lock file lost a save: $loaded" >&2; exit 1; }
else
  echo "stress.sh: the immutable flag cannot be set here (needs root and a file system that has it): skipped" >&2
fi

# --- The slot's lock held elsewhere: refused within the wait, the game starts ---
dir="$work/held"
echo '{"op":"new_game"}
{"op":"save"}' | "$bin/tolvash-cli" --user-data "$dir" >/dev/null 2>&1
( exec 9>>"$dir/saves/unbound/slot_01/chapter1_save.json.lock" && flock -x 9 && exec sleep 120 ) &
holder=$!
sleep 0.5
seconds() { date +%s.%N; }
elapsed() { awk "BEGIN { printf \"%.2f\", $2 - $1 }"; }
t0=$(seconds)
answer=$(printf '%s\n' '{"op":"new_game"}' '{"op":"save"}' '{"op":"load"}' '{"op":"ping"}' |
  timeout 60 "$bin/tolvash-cli" --user-data "$dir" 2>/dev/null)
t1=$(seconds)
started=skipped
if [[ -x "$bin/tolvash" ]]; then
  timeout 60 "$bin/tolvash" --offscreen --frames 5 --user-data "$dir" >/dev/null 2>&1 && started=yes || started=no
fi
t2=$(seconds)
kill "$holder" 2>/dev/null
wait "$holder" 2>/dev/null || true
echo "stress.sh: a held slot: save and load answered in $(elapsed "$t0" "$t1") s, the game started ($started) in $(elapsed "$t1" "$t2") s" >&2
grep -q '存档正被另一处占用' <<<"$answer" && grep -q '"busy":true' <<<"$answer" && grep -q '"pong"' <<<"$answer" ||
  { echo "stress.sh: a held slot was not refused with its reason: $answer" >&2; exit 1; }
[[ $started != no ]] || { echo "stress.sh: the game did not start while its slot was held" >&2; exit 1; }
after=$(echo '{"op":"load"}' | "$bin/tolvash-cli" --user-data "$dir" 2>/dev/null)
grep -q '"title":"账本续上"' <<<"$after" || { echo "stress.sh: the held slot did not load once free: $after" >&2; exit 1; }

# --- An old save with a long text of people's ids: upgraded in linear time ---
tokens=${TOLVASH_UPGRADE_TOKENS:-800000}
record=$(printf '%s\n' '{"op":"new_game"}' '{"op":"to_save"}' | "$bin/tolvash-cli" 2>/dev/null | tail -1 |
  sed -e 's/^{"ok":true,"result"://' -e 's/}$//' -e 's/"version":[0-9]*/"version":13/')
text=$(printf ' zu%.0s' $(seq "$tokens"))
line="{\"op\":\"load_save\",\"save\":${record/\"state\":\{/\"state\":\{\"household_notes\":\"账$text\",}}"
t0=$(seconds)
answer=$( (echo '{"op":"new_game"}'; echo "$line"; echo '{"op":"ping"}') | timeout 300 "$bin/tolvash-cli" 2>/dev/null)
t1=$(seconds)
echo "stress.sh: an old save with \" zu\" $tokens times loaded in $(elapsed "$t0" "$t1") s" >&2
grep -q '"title":"账本续上"' <<<"$answer" || { echo "stress.sh: the old save did not load: ${answer:0:300}" >&2; exit 1; }

# --- A request naming a key twice: refused, nothing saved ---
dir="$work/repeated"
answer=$(printf '%s\n' '{"op":"new_game"}' '{"op":"ping","op":"save"}' | "$bin/tolvash-cli" --user-data "$dir" 2>/dev/null)
grep -q 'request names a key twice' <<<"$answer" && [[ ! -e "$dir/saves/unbound/slot_01/chapter1_save.json" ]] ||
  { echo "stress.sh: a request naming a key twice was not refused: $answer" >&2; exit 1; }
echo "stress.sh: a request naming a key twice: refused, nothing saved" >&2

# --- Files larger than memory: never read, set aside, the game starts ----------
huge=$((100 * 1024 * 1024 * 1024))
for file in saves/unbound/slot_01/chapter1_save.json saves/unbound/slot_01/chapter1_save.bak.json \
  main_menu_settings.json platform/privacy_consent.json; do
  dir="$work/huge"
  rm -rf "$dir"
  mkdir -p "$dir/$(dirname "$file")"
  truncate -s "$huge" "$dir/$file"
  answer=$(printf '%s\n' '{"op":"load","slot":"slot_01"}' '{"op":"ping"}' | "$bin/tolvash-cli" --user-data "$dir" 2>/dev/null)
  grep -q '"result":"pong"' <<<"$answer" || { echo "stress.sh: the runner did not answer over a huge $file" >&2; exit 1; }
  if [[ -x "$bin/tolvash" ]]; then
    "$bin/tolvash" --offscreen --frames 5 --user-data "$dir" >/dev/null 2>&1 ||
      { echo "stress.sh: the game did not start over a huge $file" >&2; exit 1; }
  fi
  if [[ -e "$dir/$file" && $(stat -c %s "$dir/$file") -eq $huge ]]; then
    echo "stress.sh: a huge $file was left in place" >&2
    exit 1
  fi
  echo "stress.sh: a 100 GB $file: set aside, the game started" >&2
done
