#!/usr/bin/env bash
# Installs what is missing, builds the release game and starts it.
# Flags go to the game: e.g. --offscreen --screenshot shot.png
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" release tolvash >/dev/null
exec "$root/build/release/bin/tolvash" --res "$root/res" "$@"
