#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time, seeded from the shipped
# files; prints per target how long it ran, how many inputs it tried and whether it found
# anything. Exits non-zero on a finding (the input is kept under build-fuzz/findings/).
# Usage: scripts/fuzz.sh [SECONDS per target, default 20] [TARGET ...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
shift || true
build=build-fuzz
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(table_reader layout_reader markup dialogue_reader scenario_reader feedback_reader save_reader)

CXX="${CXX:-clang++}" CC="${CC:-clang}" cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDALANG_FUZZ=ON \
  -DDALANG_WINDOW=OFF -DDALANG_TESTS=OFF -DDALANG_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null

# Seeds: the shipped files each reader takes, plus every colour markup written in the sources;
# the save reader makes its own.
seed() {
  local target=$1 dir="$build/corpus/$1"
  mkdir -p "$dir"
  case "$target" in
    table_reader) cp data/*.csv "$dir"/ ;;
    dialogue_reader) cp data/talk_data*.csv "$dir"/ ;;
    layout_reader) find data/scene -name '*.json' -exec cp --backup=numbered {} "$dir"/ \; ; cp data/settings.json "$dir"/ ;;
    scenario_reader) cp tests/scenarios/*.txt "$dir"/ ;;
    feedback_reader) cp data/scene/feedback.json "$dir"/ ;;
    save_reader) ;; # the target writes its seeds (real saves and hostile ones) into an empty corpus
    markup)
      local n=0
      while IFS= read -r line; do
        printf '%s' "$line" >"$dir/seed$n"
        n=$((n + 1))
      done < <(grep -rhoE '[^"]*<color=[^"]*' src data tests | sort -u)
      ;;
  esac
}

mkdir -p "$build/findings" "$build/logs"
found=0
printf '%-16s %8s %12s  %s\n' target seconds executions result
for t in "${targets[@]}"; do
  seed "$t"
  log="$build/logs/$t.log"
  rm -f "$build/findings/$t-"*
  start=$(date +%s)
  status=0
  "$build/fuzz/fuzz_$t" "$build/corpus/$t" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=4096 \
    -artifact_prefix="$build/findings/$t-" -print_final_stats=1 >"$log" 2>&1 || status=$?
  ran=$(($(date +%s) - start))
  runs=$(grep -oE '^stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$' || echo "?")
  if [ "$status" -ne 0 ] || ls "$build/findings/$t-"* >/dev/null 2>&1; then
    found=1
    printf '%-16s %8s %12s  %s\n' "$t" "$ran" "$runs" "FOUND: $(ls "$build/findings/$t-"* 2>/dev/null | tr '\n' ' ') (see $log)"
  else
    printf '%-16s %8s %12s  %s\n' "$t" "$ran" "$runs" "nothing found"
  fi
done
exit "$found"
