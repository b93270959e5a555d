#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need (and
# the X server and the tapper the bench's and the idle run's documented
# commands use).
# Only what is missing is installed; works as root or through sudo.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config ccache clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libssl-dev libmimalloc-dev
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libmpg123-dev
  libvorbis-dev libogg-dev libmp3lame-dev
  libgles-dev libegl-dev libgl1-mesa-dri libegl-mesa0
  libfreetype-dev libfontconfig-dev libcairo2-dev
  fonts-noto-cjk fonts-arphic-ukai fonts-wqy-microhei fonts-dejavu-core
  libavformat-dev libavcodec-dev libswscale-dev
  xvfb xauth xdotool
)

missing=()
for pkg in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done

if [[ ${#missing[@]} -eq 0 ]]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}" >&2
SUDO=()
if [[ $(id -u) -ne 0 ]]; then
  if command -v sudo >/dev/null 2>&1; then
    SUDO=(sudo)
  else
    echo "install-deps: not root and no sudo; install these by hand: ${missing[*]}" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
