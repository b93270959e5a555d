#!/usr/bin/env bash
# Runs the test cases defined in one folder of tests/ (and its subfolders),
# through CTest in a build that is already made.
# Usage: scripts/test-folder.sh FOLDER [build dir (default build/release)] [ctest options...]
#   scripts/test-folder.sh tests/ui/screens/farm
#   scripts/test-folder.sh tests/engine/gfx build/asan --output-on-failure
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
folder=${1:?usage: scripts/test-folder.sh FOLDER [build dir] [ctest options...]}
dir=${2:-$root/build/release}
shift $(($# < 2 ? $# : 2))
[[ -d "$folder" ]] || folder="$root/$folder"
if [[ ! -d "$folder" ]]; then
  echo "test-folder: no folder $1" >&2
  exit 2
fi
# The suites the folder's files define; a parameterised one runs as Prefix/Suite.Case/param.
suites=$(grep -rhoE '^(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\(\s*[A-Za-z0-9_]+' "$folder" --include='*.cpp' |
  sed -E 's/.*\(\s*//' | sort -u | paste -sd'|' -)
if [[ -z "$suites" ]]; then
  echo "test-folder: no test cases under $folder" >&2
  exit 2
fi
exec ctest --test-dir "$dir" -R "(^|/)($suites)\." -j "${CTEST_JOBS:-3}" "$@"
