#!/usr/bin/env bash
# Start-up of the window against a bare SDL2 program, side by side: launch to first frame, quit, peak memory.
# Usage: bench/startup.sh BUILD_DIR [RUNS] [WxH] [cold|warm] [new|returning]   (needs a display, e.g. under xvfb-run)
# The game runs on for a second after its first frame (sound open and playing), then quits by itself.
# "cold" empties the picture and font cache before each run of the game. "returning" starts from a save
# whose opening story is over (the main screen), "new" (the default) from no save. Prints each run, then medians.
set -euo pipefail
build=${1:?build folder}
runs=${2:-7}
size=${3:-450x800}
cold=${4:-}
[ "$cold" = warm ] && cold=
who=${5:-new}
w=${size%x*}
h=${size#*x}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/save" "$work/cache"
now() { date +%s%3N; }
# One run: launch-to-frame ms, quit-to-exit ms (or -), peak KiB.
one() {
  local t0 t1 shown quit kib
  t0=$(now)
  "$@" >"$work/out" 2>&1 || true
  t1=$(now)
  shown=$(grep -o 'first [a-z ]*frame shown at [0-9]*' "$work/out" | grep -o '[0-9]*$' | head -1)
  quit=$(grep -o 'quit asked at [0-9]*' "$work/out" | grep -o '[0-9]*$' | head -1 || true)
  kib=$(grep 'Maximum resident' "$work/time" | grep -o '[0-9]*$')
  echo "$((shown - t0)) $([ -n "$quit" ] && echo $((t1 - quit)) || echo -) $kib"
}
game=(/usr/bin/time -v -o "$work/time" env XDG_CACHE_HOME="$work/cache" "$build/dalang" --save "$work/save"
  --window "$size" --quit-after 1000)
bare=(/usr/bin/time -v -o "$work/time" "$build/bench/dalang_bare_window" "$w" "$h")
if [ "$who" = returning ]; then
  # The opening story pressed through, as a player does on the first start.
  for ((i = 0; i < 11; i++)); do echo "press ui_cg/btn_press"; done >"$work/story.txt"
  echo "expect-hidden ui_cg" >>"$work/story.txt"
  "$build/dalang" --headless --save "$work/save" --script "$work/story.txt" >/dev/null
fi
one "${game[@]}" >/dev/null  # warm-up: the cache unless cold (and, for a new player, the save)
one "${bare[@]}" >/dev/null
: >"$work/g"
: >"$work/b"
for ((i = 0; i < runs; i++)); do
  [ -n "$cold" ] && rm -rf "$work/cache" && mkdir -p "$work/cache"
  [ "$who" = new ] && rm -rf "$work/save" && mkdir -p "$work/save"  # no save yet: a first start
  one "${game[@]}" >>"$work/g"
  one "${bare[@]}" >>"$work/b"
done
median() { sort -n | awk '{v[NR]=$1} END {print (NR%2 ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2)}'; }
echo "game runs (frame ms, quit ms, peak KiB):" $(tr '\n' ';' <"$work/g")
echo "bare runs (frame ms, -, peak KiB):" $(tr '\n' ';' <"$work/b")
gf=$(cut -d' ' -f1 "$work/g" | median)
bf=$(cut -d' ' -f1 "$work/b" | median)
echo "$size ${cold:-warm} $who: launch to first frame median game ${gf} ms, bare ${bf} ms," \
  "ratio $(awk -v a="$gf" -v b="$bf" 'BEGIN{printf "%.2f", a/b}');" \
  "quit to exit median $(cut -d' ' -f2 "$work/g" | median) ms;" \
  "peak memory median game $(( $(cut -d' ' -f3 "$work/g" | median | cut -d. -f1) / 1024 )) MiB," \
  "bare $(( $(cut -d' ' -f3 "$work/b" | median | cut -d. -f1) / 1024 )) MiB"
