#!/usr/bin/env bash
# Makes the Debian packages build/dalang_<version>_<arch>.deb and build/dalang-sim_<version>_<arch>.deb,
# the store screenshots build/screenshots/*.png (the game's own, from dist/screenshots/*.txt), and
# checks them as a user's tools would: lintian, appstreamcli and desktop-file-validate, each
# failing the script on an error. The version comes from the newest git tag (dist/version.cmake).
# The programs go to /usr/games, as Debian puts games; the data under /usr/share/dalang.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=build-deb
# Debian's hardening flags (stack protector, fortified calls, read-only relocations bound at start).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
flags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  -DDALANG_SOURCE_DATA_FALLBACK=OFF -DDALANG_TESTS=OFF -DDALANG_BENCH=OFF
cmake --build "$build" -j "${DALANG_JOBS:-$(nproc)}"

mkdir -p build/screenshots
for script in dist/screenshots/*.txt; do
  name=$(basename "$script" .txt)
  save=$(mktemp -d)
  SDL_AUDIODRIVER=dummy xvfb-run -a "$build/dalang" --data data --save "$save" --seed 1 --window 450x800 \
    --script "$script" --screenshot "build/screenshots/$name.png" >/dev/null
  rm -rf "$save"
done

rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB)
rm -f build/dalang_*.deb build/dalang-sim_*.deb
mv "$build"/*.deb build/

metainfo=$(ls "$build"/dist/*.metainfo.xml)
echo "== desktop-file-validate dist/dalang.desktop"
desktop-file-validate dist/dalang.desktop
echo "== appstreamcli validate $(basename "$metainfo")"
appstreamcli validate --no-net "$metainfo"
for deb in build/dalang_*.deb build/dalang-sim_*.deb; do
  echo "== lintian $deb"
  lintian --fail-on error "$deb"
done
ls -l build/dalang_*.deb build/dalang-sim_*.deb
