#!/usr/bin/env bash
# Photographs every panel as a player opens it: each menu entry, both menus, the main screen,
# the settings, the record, the sleep question, the night and the opening story.
#   scripts/panel-shots.sh BUILD OUTDIR      (BUILD holds the program `dalang`; DATA=DIR another data folder)
# Each picture comes from its own scenario over a fresh save, played under xvfb-run, so two
# builds' pictures can be compared with cmp.
set -euo pipefail
build=${1:?usage: panel-shots.sh BUILD OUTDIR}
out=${2:?usage: panel-shots.sh BUILD OUTDIR}
here=$(cd "$(dirname "$0")/.." && pwd)
data=${DATA:-$here/data}  # another data folder: DATA=DIR
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A game some days in, with money and power for every panel's list.
playing='pref first_game 1
pref total_money 50000
pref power_num 100
restart'

shot() {  # NAME SCENARIO-LINES
  local name=$1 lines=$2
  printf '%s\n' "$lines" >"$work/$name.txt"
  mkdir -p "$work/save-$name"
  SDL_AUDIODRIVER=dummy xvfb-run -a "$build/dalang" --data "$data" --save "$work/save-$name" --seed 7 \
    --script "$work/$name.txt" --screenshot "$out/$name.png" --window 450x800 >"$work/$name.log" 2>&1 ||
    { echo "panel-shots: $name failed:" >&2; cat "$work/$name.log" >&2; exit 1; }
}

shot main "$playing"
shot ui_cg ''
shot ui_live "$playing
press btn_main1"
shot ui_computer "$playing
press btn_main2"
for i in 0 1 2 3 4 5 6 7 8; do
  shot "ui_live-$i" "$playing
press btn_main1
press ui_live/btn_press$i"
  shot "ui_computer-$i" "$playing
press btn_main2
press ui_computer/btn_press$i"
done
shot ui_set "$playing
press btn_main3"
shot ui_history "$playing
press btn_main3
press ui_set/btn_history"
shot ui_sleep "$playing
press btn_main0"
shot ui_result "$playing
press btn_main0
press ui_sleep/btn_sleep1"
echo "panel-shots: $(ls "$out" | wc -l) pictures in $out"
