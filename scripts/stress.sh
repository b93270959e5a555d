#!/usr/bin/env bash
# The reliability harness at full strength: 1000 kills during saves (and 100
# each during session saves and during a slot's first save through the
# runner), a 365-day soak, more damaged files and more hostile commands than
# CI runs.
# Usage: scripts/stress.sh [release|debug|asan]   (default release)
# Counts can be changed through the same variables the tests read.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
config=${1:-release}
"$root/scripts/build.sh" "$config" reliability_tests

export TOLVASH_CRASH_KILLS=${TOLVASH_CRASH_KILLS:-1000}
export TOLVASH_SOAK_DAYS=${TOLVASH_SOAK_DAYS:-365}
export TOLVASH_DAMAGE_FLIPS=${TOLVASH_DAMAGE_FLIPS:-1000}
export TOLVASH_DAMAGE_VALUES_PER_KEY=${TOLVASH_DAMAGE_VALUES_PER_KEY:-13}
export TOLVASH_HOSTILE_PER_TYPE=${TOLVASH_HOSTILE_PER_TYPE:-60}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

report="$root/build/$config/reliability_stress.xml"
"$root/build/$config/tests/reliability_tests" --gtest_output="xml:$report"
echo "stress.sh: figures in $report (kills, first_save_kills, files_tried, record_flips_tried," \
  "states_tried, commands_tried, soak_days)" >&2
