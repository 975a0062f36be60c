#!/usr/bin/env bash
# The game against a small Python peer doing the same work (bench/peer/gloam_peer.py: pygame and
# python3-speechd), measured side by side in one run: start to the main menu's first item with
# the logo skipped at once, and the Down key to the next item at speech-dispatcher's module.
# Skipped, with a message, where pygame or python3-speechd is missing (Debian packages
# python3-pygame and python3-speechd). Needs the test services:
#
#   tests/rig/with-services.sh bench/python_peer.sh [BUILD_DIR] [RUNS]
# In the suite: 1
set -euo pipefail
cd "$(dirname "$0")/.."
SRC_DIR=$PWD
out=$(cd "${1:-out}" && pwd)
runs=${2:-10}
python=/usr/bin/python3
if ! "$python" -c 'import pygame, speechd' >/dev/null 2>&1; then
  echo "python_peer: skipped: $python cannot import pygame and speechd (install the Debian" \
    "packages python3-pygame and python3-speechd)"
  exit 0
fi
export SRC_DIR GAME_DIR=$out/game GLOAM_MANOR=$out/game/gloam-manor
source tests/e2e/lib.sh
source bench/stamper.sh
peer=$SRC_DIR/bench/peer/gloam_peer.py

game_folder
house_offline
start_stamper
ns() { date +%s%N; }

# start_to_first PROGRAM...: µs from the start to the first item at the module (in TOOK), the
# logo skipped by presses of Space from the moment the window exists; leaves the program in its
# main menu.
start_to_first() {
  local t0 w first=''
  : >"$stamps"
  t0=$(ns)
  start_program "$@"
  # Looked for every 5 ms: xdotool's own --sync waits half a second between looks.
  local pid deadline=$((SECONDS + 20))
  pid=$(program_pid)
  until w=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1) && [[ -n $w ]]; do
    ((SECONDS < deadline)) || { echo "no window from $1" >&2; exit 1; }
    sleep 0.005
  done
  xdotool windowfocus --sync "$w"
  xdotool mousemove --window "$w" 10 10
  WINDOW=$w
  # Presses of 20 ms: the logo loops look every 5 ms and miss a press released before they look.
  until [[ -n $first ]]; do
    xdotool keydown --window "$w" space
    sleep 0.02
    xdotool keyup --window "$w" space
    first=$(stamp_of "Single game play")
  done
  : >"$stamps"
  TOOK=$(((first - t0) / 1000))
}

# key_to_next COUNT: µs from each Down to the next item at the module.
key_to_next() {
  local i pos=0 t0 arrived
  # The game's main menu, which the peer copies.
  local items=("Single game play" "Linear play all games" "Survival mode" "Read instructions"
    "Credits" "Settings" "exit")
  sleep 0.3
  for ((i = 0; i < $1; i++)); do
    pos=$(((pos + 1) % ${#items[@]}))
    t0=$(ns)
    xdotool key --delay 0 --window "$WINDOW" Down
    arrived=$(wait_stamp "${items[$pos]}")
    echo $(((arrived - t0) / 1000))
    sleep 0.05
  done
}

leave() {
  xdotool key --window "$WINDOW" Escape
  wait_exit 20 >/dev/null || true
}

declare -A start key
for ((run = 1; run <= runs; run++)); do
  for who in game peer; do
    if [[ $who == game ]]; then
      start_to_first "$GLOAM_MANOR"
    else
      start_to_first "$python" "$peer" sounds
    fi
    start[$who]+=" $TOOK"
    key[$who]+=" $(key_to_next 5 | tr '\n' ' ')"
    leave
  done
done

# median VALUES (µs): the median in µs.
median() { tr ' ' '\n' <<<"$1" | grep . | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
row() { awk -v n="$1" -v g="$2" -v p="$3" 'BEGIN {
  printf "%-32s game %8.1f ms   peer %8.1f ms   game/peer %5.2f\n", n, g / 1000, p / 1000, g / p }'; }
echo "Gloam Manor against the Python peer, $runs runs each, medians (module stamps by date):"
row "start to the first item" "$(median "${start[game]}")" "$(median "${start[peer]}")"
row "Down to the next item" "$(median "${key[game]}")" "$(median "${key[peer]}")"
echo "(start: from launching the program, the logo skipped at once; goal for the start: game/peer <= 0.8)"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
