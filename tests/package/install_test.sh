#!/usr/bin/env bash
# Installs the game as a player would and takes it away again: builds the packages
# (scripts/package.sh), installs them with apt-get, plays a short scenario with the installed
# program on the installed data, opens the installed window under Xvfb for a screenshot, runs
# the installed simulator, purges both packages and checks that none of their files is left
# and that the save the runs made in the player's data folder is untouched.
# Installs through sudo when not root; leaves the machine as it found it, also when a check fails.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
passed=0
failed=0
check() {  # check "what" command...: counts and names the outcome
  local what=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
    echo "ok: $what"
  else
    failed=$((failed + 1))
    echo "FAILED: $what"
  fi
}

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
apt_get() {
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get -q -y -o DPkg::Lock::Timeout=300 "$@"
}
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

tmp=$(mktemp -d)
cleanup() {
  for p in dalang-sim dalang; do
    if installed "$p"; then apt_get purge "$p" >/dev/null; fi
  done
  rm -rf "$tmp"
}
trap cleanup EXIT

bash scripts/package.sh
debs=(build/dalang_*.deb build/dalang-sim_*.deb)
check "two packages were made (${debs[*]})" test "${#debs[@]}" -eq 2 -a -f "${debs[0]}" -a -f "${debs[1]}"
check "the game's package depends on the font and on SDL2 as linked" \
  bash -c "dpkg-deb -f '${debs[0]}' Depends | grep -q 'fonts-wqy-microhei' && dpkg-deb -f '${debs[0]}' Depends | grep -q 'libsdl2-2.0-0 (>='"
for p in dalang-sim dalang; do
  if installed "$p"; then
    echo "install test: $p is installed already; purging it first"
    apt_get purge "$p" >/dev/null
  fi
done

apt_get install "./${debs[0]}" "./${debs[1]}" >"$tmp/apt-install.log" || { cat "$tmp/apt-install.log"; exit 1; }
check "apt-get installed dalang" installed dalang
check "apt-get installed dalang-sim" installed dalang-sim

# A player of our own: a fresh home whose data folder holds the save, a working folder outside
# the source tree, the path a desktop session has.
export HOME=$tmp/home
unset XDG_DATA_HOME DALANG_DATA
export PATH=/usr/local/bin:/usr/bin:/bin:/usr/games
export SDL_AUDIODRIVER=dummy
mkdir -p "$HOME"
saves=$HOME/.local/share/dalang
cd "$tmp"
check "dalang is found on the desktop's PATH in /usr/games" test "$(command -v dalang)" = /usr/games/dalang
check "the installed program does not know this source tree's data folder" \
  bash -c "! grep -qaF '$root/data' /usr/games/dalang"
for f in /usr/share/applications/dalang.desktop /usr/share/icons/hicolor/scalable/apps/dalang.svg \
  /usr/share/icons/hicolor/48x48/apps/dalang.png /usr/share/icons/hicolor/256x256/apps/dalang.png \
  /usr/share/man/man6/dalang.6.gz /usr/share/dalang/data/scene/main.json; do
  check "installed: $f" test -s "$f"
done
check "the man page lists --screenshot and --export-save" \
  bash -c "zcat /usr/share/man/man6/dalang.6.gz | grep -q 'screenshot' && zcat /usr/share/man/man6/dalang.6.gz | grep -q 'export' "

# A first start played headless on the installed data, stored in the player's data folder.
cat >"$tmp/first.txt" <<'SCRIPT'
expect-shown ui_cg
expect-text txt_money "存款: 1万元"
expect-text ui_cg/img_talk0/txt_info "你叫大朗，是一名上有老板下有员工的中层，家里上有老下有小的顶梁柱，你在公司苦苦加班不敢懈怠..."
press ui_cg/btn_press
expect-text ui_cg/img_talk1/txt_name "老板:"
press ui_cg/btn_press
press ui_cg/btn_press
press ui_cg/btn_press
press ui_cg/btn_press
press ui_cg/btn_press
press ui_cg/btn_press
press ui_cg/btn_press
press ui_cg/btn_press
press ui_cg/btn_press
press ui_cg/btn_press
expect-hidden ui_cg
expect-pref first_game 1
SCRIPT
check "the installed dalang --headless plays the opening on the installed data" \
  dalang --headless --save "$saves" --script "$tmp/first.txt"
printf 'expect-text txt_money "存款: 2万元"\n' >"$tmp/wrong.txt"
check "the installed dalang --headless fails a scenario whose expectation is wrong" \
  bash -c "! dalang --headless --save '$tmp/other' --script '$tmp/wrong.txt' >/dev/null 2>&1"

# The installed window on the same save: the opening was seen, so it opens on the main screen.
printf 'expect-hidden ui_cg\nexpect-shown txt_money\n' >"$tmp/window.txt"
check "the installed window opens the player's save and takes a screenshot" \
  xvfb-run -a dalang --window 450x800 --script "$tmp/window.txt" --screenshot "$tmp/installed.png"
check "the screenshot is a 450x800 picture of the game, not a blank or black window" \
  python3 "$root/tests/package/picture_check.py" "$tmp/installed.png" 450 800
if [ -n "${DALANG_SCREENSHOT_COPY:-}" ]; then cp "$tmp/installed.png" "$DALANG_SCREENSHOT_COPY"; fi

check "the installed dalang-sim plays a small batch on the installed data" \
  bash -c "dalang-sim --games 2 --days 3 --strategy cautious --threads 1 --no-timing | grep -q '\"cautious\"'"

check "the save is in the player's data folder" test -s "$saves/save.db"
(cd "$saves" && find . -type f -print0 | sort -z | xargs -0 sha256sum) >"$tmp/saves.before"
dpkg -L dalang dalang-sim | sort -u >"$tmp/files"

apt_get purge dalang dalang-sim >"$tmp/apt-purge.log" || { cat "$tmp/apt-purge.log"; exit 1; }
check "apt-get purged both packages" bash -c "! dpkg-query -W -f='\${Status}' dalang dalang-sim 2>/dev/null | grep -q 'ok installed'"

# What dpkg listed is gone: every file, and every folder no other package owns and that holds
# nothing else.
left=()
while IFS= read -r f; do
  [ "$f" = /. ] && continue
  if [ -d "$f" ] && [ ! -L "$f" ]; then
    if dpkg-query -S "$f" >/dev/null 2>&1 || [ -n "$(ls -A "$f")" ]; then continue; fi
    left+=("$f")
  elif [ -e "$f" ] || [ -L "$f" ]; then
    left+=("$f")
  fi
done <"$tmp/files"
check "no file of the packages is left ($(wc -l <"$tmp/files") listed; left: ${left[*]:-none})" test "${#left[@]}" -eq 0
check "the installed data folder is gone" test ! -e /usr/share/dalang
check "the save folder is untouched by the purge" \
  bash -c "cd '$saves' && find . -type f -print0 | sort -z | xargs -0 sha256sum | cmp -s - '$tmp/saves.before'"

echo "install test: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
