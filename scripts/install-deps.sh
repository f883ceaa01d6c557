#!/usr/bin/env bash
# Installs every Debian package the build, the tests, the game and its packaging need. Safe to run again.
# "install-deps.sh web" installs what the browser's build and its tests need instead.
set -euo pipefail
pkgs=(
  build-essential cmake pkg-config git clang-format
  libsqlite3-dev nlohmann-json3-dev libcli11-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev
  libfontconfig-dev fonts-wqy-microhei librsvg2-common
  xvfb xauth
  librsvg2-bin lintian appstream desktop-file-utils file python3
)
if [ "${1:-}" = web ]; then
  pkgs=(cmake make nlohmann-json3-dev emscripten librsvg2-bin chromium fonts-wqy-microhei nodejs)
  command -v npm >/dev/null || pkgs+=(npm)
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
