#!/usr/bin/env bash
# The layer check refuses each rule broken on purpose: a file with one offending include is
# planted in a copy of src/, and the check must fail naming that file and that include. The
# unchanged copy must pass, so a check that refuses everything fails here too.
# Usage: planted_includes.sh SOURCE-ROOT
set -uo pipefail
root=${1:?the source root}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

# folder of the planted file | the include it makes
cases=(
  'activities/life|"activities/computer/UI_Work.hpp"'
  'activities/computer|"activities/life/UI_Fish.hpp"'
  'game|"story/UI_Result.hpp"'
  'game|"activities/life/UI_Fish.hpp"'
  'sim|"story/UI_Talk.hpp"'
  'sim|"activities/computer/UI_Work.hpp"'
  'core|"story/UI_Cg.hpp"'
  'platform|"core/App.hpp"'
  'core|<SDL.h>'
  'story|<fstream>'
)

cp -r "$root/src" "$work/clean"
if ! out=$(bash "$root/scripts/check-layers.sh" "$work/clean" 2>&1); then
  echo "the unchanged sources are refused:"
  echo "$out"
  status=1
fi

for c in "${cases[@]}"; do
  folder=${c%%|*}
  include=${c#*|}
  copy="$work/case"
  rm -rf "$copy"
  cp -r "$root/src" "$copy"
  if [ ! -d "$copy/$folder" ]; then
    echo "no folder src/$folder to plant an include in"
    status=1
    continue
  fi
  printf '// planted\n#include %s\n' "$include" >"$copy/$folder/planted.cpp"
  bare=${include:1:${#include}-2}
  if out=$(bash "$root/scripts/check-layers.sh" "$copy" 2>&1); then
    echo "src/$folder may include $include: the check passed"
    status=1
  elif [[ $out != *"$folder/planted.cpp: includes "*"$bare"* ]]; then
    echo "src/$folder including $include failed without naming it:"
    echo "$out"
    status=1
  fi
done
[ $status = 0 ] && echo "each of ${#cases[@]} planted includes was refused"
exit $status
