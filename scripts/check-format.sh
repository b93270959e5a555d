#!/usr/bin/env bash
# Fails when a tracked C++ source differs from what the repository's
# .clang-format gives. Fix with: scripts/check-format.sh --fix
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mapfile -t files < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.h' 2>/dev/null || find engine src tools tests bench fuzz -name '*.cpp' -o -name '*.h')
if [[ "${1:-}" == "--fix" ]]; then
  printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 20 clang-format -i
  exit 0
fi
bad=$(printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 20 clang-format --dry-run 2>&1 | grep -oE '^[^:]+\.(cpp|h):' | sort -u || true)
if [[ -n "$bad" ]]; then
  echo "check-format: these files differ from .clang-format (scripts/check-format.sh --fix):" >&2
  echo "$bad" | sed 's/:$//; s/^/  /' >&2
  exit 1
fi
