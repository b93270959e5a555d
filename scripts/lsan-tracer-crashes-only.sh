#!/usr/bin/env bash
# Exits 0 when every failed test in a CTest log passed and then only lost
# LeakSanitizer's tracer; otherwise names the other failures and exits 1.
set -euo pipefail
log=$1
awk '
  /^[0-9]+\/[0-9]+ Test: / { name = $3; passed = 0; failed = 0; tracer = 0 }
  /^\[       OK \]/ { passed = 1 }
  /^\[  FAILED  \]/ { failed = 1 }
  /Tracer caught signal/ { tracer = 1 }
  /^Test Failed\./ {
    if (!(passed && !failed && tracer)) { print "failed for real: " name; bad = 1 }
    else print "LeakSanitizer tracer crashed after a pass, run again: " name
  }
  END { exit bad }
' "$log"
