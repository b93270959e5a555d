#!/usr/bin/env bash
# Exits 0 when every failed test in a CTest log passed and then only lost
# LeakSanitizer's tracer; otherwise names the other failures and exits 1.
# With --run, those tests then run once more outside CTest, from the command
# and folder the log records for them (the tracer loses some of them under
# CTest every time); any of them failing there fails this script.
set -euo pipefail
run=0
if [ "${1:-}" = "--run" ]; then
  run=1
  shift
fi
log=$1
list=$(mktemp)
trap 'rm -f "$list"' EXIT
awk -v list="$list" '
  /^[0-9]+\/[0-9]+ Test: / { name = $3; passed = 0; failed = 0; tracer = 0; command = ""; dir = "" }
  /^Command: / { command = substr($0, 10) }
  /^Directory: / { dir = substr($0, 12) }
  /^\[       OK \]/ { passed = 1 }
  /^\[  FAILED  \]/ { failed = 1 }
  /Tracer caught signal/ { tracer = 1 }
  /^Test Failed\./ {
    if (!(passed && !failed && tracer)) { print "failed for real: " name; bad = 1 }
    else {
      print "LeakSanitizer tracer crashed after a pass, run again: " name
      print dir "\t" command > list
    }
  }
  END { exit bad }
' "$log"
[ "$run" = 1 ] || exit 0
while IFS=$'\t' read -r dir command; do
  # The log quotes each word of the command; xargs takes the quotes off.
  if ! (cd "$dir" && printf '%s\n' "$command" | xargs env >/dev/null); then
    echo "failed outside CTest too: $command"
    exit 1
  fi
  echo "passed outside CTest: $command"
done < "$list"
