#!/usr/bin/env bash
# The game in the browser. "web.sh --build" installs what is missing and writes build-web/site/
# (index.html at its top); "web.sh" builds and serves it on 127.0.0.1; "web.sh --test" builds
# and plays it in headless Chromium. DALANG_WEB_PORT picks the port (default 8080).
set -euo pipefail
cd "$(dirname "$0")/.."
mode="${1:-serve}"
bash scripts/install-deps.sh web
# Debian's emscripten finds its own node modules here.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
emcmake cmake -S . -B build-web -DDALANG_WEB=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-web -j "$(( $(nproc) < 4 ? $(nproc) : 4 ))"
echo "web: the site is in build-web/site ($(du -sh build-web/site | cut -f1))"
case "$mode" in
  --build) ;;
  --test)
    (cd tests/web && npm ci --no-audit --no-fund)
    mkdir -p build-web/shots
    (cd tests/web && DALANG_SITE="$PWD/../../build-web/site" DALANG_SHOTS="$PWD/../../build-web/shots" node --test --test-concurrency=1 e2e.test.js release.test.js fingers.test.js transfer.test.js start.test.js)
    ;;
  serve | --serve)
    exec node tests/web/serve.js build-web/site "${DALANG_WEB_PORT:-8080}"
    ;;
  *)
    echo "usage: bash scripts/web.sh [--build | --test]" >&2
    exit 2
    ;;
esac
