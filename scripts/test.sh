#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: first under
# AddressSanitizer and UndefinedBehaviorSanitizer, then in the release build,
# whose binaries also run whole, one process each.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
# intercept_tls_get_addr=0: LeakSanitizer's tracer died now and then after a
# test had passed ("Tracer caught signal 11"), in ScanRangeForPointers on a
# dynamic-TLS record of the main thread that pointed near address zero
# (LSAN_OPTIONS=log_threads=1 shows it: "DTLS 28 at 0x6544-0x1800007646").
# Nothing of ours lives in dynamic TLS (over a whole sanitizer run that record
# was the only dynamic-TLS range with a size), so the records are not kept.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
jobs=$(nproc 2>/dev/null || echo 4)

"$root/scripts/check-format.sh"

# The release binaries first: each also runs whole in one process, beside the
# sanitizer run (they take a core each).
"$root/scripts/build.sh" release
"$root/scripts/run-whole-binaries.sh" "$root/build/release" >"$root/build/release/whole-runs.log" 2>&1 &
whole=$!

"$root/scripts/build.sh" asan
if ! (cd "$root/build/asan" && ctest --output-on-failure -j "$jobs"); then
  # Should LeakSanitizer's own tracer still crash after a test has passed
  # ("Tracer caught signal 11"), only such tests run once more; any other
  # failure stands.
  "$root/scripts/lsan-tracer-crashes-only.sh" "$root/build/asan/Testing/Temporary/LastTest.log"
  if ! (cd "$root/build/asan" && ctest --output-on-failure --rerun-failed); then
    # Some lose the tracer under CTest every time, never when run alone.
    LP_NUM_THREADS=2 MESA_SHADER_CACHE_DISABLE=true \
      "$root/scripts/lsan-tracer-crashes-only.sh" --run "$root/build/asan/Testing/Temporary/LastTest.log"
  fi
fi

# The whole runs write their pictures where the release cases write theirs
# (one build folder): they end before those cases start.
status=0
wait "$whole" || status=$?
cat "$root/build/release/whole-runs.log"

cd "$root/build/release"
ctest --output-on-failure -j "$jobs"
exit $status
