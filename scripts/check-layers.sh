#!/usr/bin/env bash
# Refuses an include that reaches a layer above or beside the file's own: each folder of src/
# may include only the layers listed for it. Run by the tests; prints every offending line.
# Usage: check-layers.sh [SOURCE-FOLDER] (default: this checkout's src/).
set -uo pipefail
cd "${1:-$(dirname "$0")/../src}" || exit 2
status=0

# check FILES... -- ALLOWED-PREFIXES... -- FORBIDDEN-SYSTEM-HEADERS...
check() {
  local files=() allowed=() forbidden=() part=0
  for a in "$@"; do
    if [ "$a" = "--" ]; then part=$((part + 1)); continue; fi
    case $part in 0) files+=("$a") ;; 1) allowed+=("$a") ;; 2) forbidden+=("$a") ;; esac
  done
  for f in "${files[@]}"; do
    [ -f "$f" ] || continue
    while IFS= read -r line; do
      [[ $line =~ ^[[:space:]]*#include[[:space:]]*[\"\<]([^\">]+) ]] || continue
      inc=${BASH_REMATCH[1]}
      if [[ $line == *'"'* ]]; then
        ok=0
        for p in "${allowed[@]}"; do [[ $inc == "$p"* ]] && ok=1; done
        for p in sdl/ headless/ web/; do
          [[ $inc == platform/$p* && " ${allowed[*]} " != *" platform/$p "* ]] && ok=0
        done
        [ $ok = 1 ] || { echo "$f: includes \"$inc\" from a layer it may not use"; status=1; }
      else
        for p in "${forbidden[@]}"; do
          [[ $inc == "$p"* ]] && { echo "$f: includes <$inc>, which its layer may not use"; status=1; }
        done
      fi
    done < <(grep -E '^[[:space:]]*#include' "$f")
  done
}

rules_sys=(SDL sqlite3 fstream filesystem unistd.h)
check platform/*.cpp platform/*.hpp -- platform/ -- SDL
check platform/headless/* -- platform/ platform/headless/ -- SDL
check platform/sdl/* -- platform/ platform/sdl/ --
check platform/web/*.cpp platform/web/*.hpp -- platform/ platform/web/ -- SDL sqlite3
check core/* -- platform/ core/ -- "${rules_sys[@]}"
check story/* -- platform/ core/ story/ -- "${rules_sys[@]}"
# The two menus' activities know nothing of each other: what both need lives in core/.
check activities/life/* -- platform/ core/ activities/life/ -- "${rules_sys[@]}"
check activities/computer/* -- platform/ core/ activities/computer/ -- "${rules_sys[@]}"
check panels.cpp panels.hpp -- platform/ core/ story/ activities/ panels.hpp -- "${rules_sys[@]}"
# The engine, the script language and the simulator play the game through core/ and the
# registration, never through a story or activity panel's own header.
check game/* -- platform/ platform/headless/ core/ panels.hpp game/ -- SDL
check scenario/* -- platform/ platform/headless/ core/ game/ scenario/ -- SDL
check sim/* -- platform/ platform/headless/ core/ panels.hpp game/ scenario/ sim/ -- SDL

# The rules name no panel, popup or part of one: a "ui_..." text in core/ is refused, as the
# registration (src/panels.cpp) names every widget and core/ reaches them by type or by id.
for f in core/*; do
  [ -f "$f" ] || continue
  while IFS=: read -r line text; do
    echo "$f:$line: names a widget (the registration names it, core/ reaches it by type or id):$text"
    status=1
  done < <(grep -n '"ui_' "$f")
done
exit $status
