#!/usr/bin/env bash
# The layer check over a copy of the sources: clean it passes; a widget's name planted in
# core/, in code or in a comment, is refused, naming the file and the line.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/scripts"
cp "$root/scripts/check-layers.sh" "$work/scripts/"
cp -r "$root/src" "$work/src"
fail() { echo "FAIL: $*"; exit 1; }

out=$(bash "$work/scripts/check-layers.sh") || fail "the clean copy is refused: $out"

cp "$work/src/core/popups.cpp" "$work/popups.cpp"
echo 'void planted(dl::App& a) { a.widget("ui_ts_info").setActive(true); }' >> "$work/src/core/popups.cpp"
line=$(wc -l < "$work/src/core/popups.cpp")
out=$(bash "$work/scripts/check-layers.sh") && fail "a widget name in core/popups.cpp passed"
[[ $out == *"core/popups.cpp:$line: names a widget"* ]] || fail "the refusal does not name the line: $out"
cp "$work/popups.cpp" "$work/src/core/popups.cpp"

echo '// opens "ui_fish" by hand' >> "$work/src/core/App.hpp"
out=$(bash "$work/scripts/check-layers.sh") && fail "a widget name in a comment of core/App.hpp passed"
[[ $out == *"core/App.hpp:"*"names a widget"* ]] || fail "the refusal does not name the file: $out"
