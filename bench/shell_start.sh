#!/usr/bin/env bash
# Time from starting gloam-manor to the main menu's first item being spoken, with the logo
# skipped at once (Space from the moment the window exists) and the house server unreachable on
# loopback. BENCH_HOUSE=silent instead starts a server that accepts and never answers: the house
# download's deadline plus the ordinary start. Needs the test services:
#
#   tests/rig/with-services.sh bench/shell_start.sh [BUILD_DIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
SRC_DIR=$PWD
out=$(cd "${1:-out}" && pwd)
runs=${2:-10}
export SRC_DIR GAME_DIR=$out/game GLOAM_MANOR=$out/game/gloam-manor
source tests/e2e/lib.sh

game_folder
if [[ ${BENCH_HOUSE:-} == silent ]]; then
  house_stuck silent
  what="start to first main menu item spoken, server never answers"
else
  house_offline
  what="start to first main menu item spoken"
fi
ms() { echo $(($(date +%s%N) / 1000000)); }
total=0 best='' worst=''
for ((run = 1; run <= runs; run++)); do
  forget_spoken
  t0=$(ms)
  start_program "$GLOAM_MANOR"
  w=$(timeout 20 xdotool search --sync --onlyvisible --pid "$(program_pid)" | head -1)
  xdotool windowfocus --sync "$w"
  xdotool mousemove --window "$w" 10 10
  # Presses of 20 ms: the logo polls every 5 ms and misses a press released before it looks.
  until grep -Fxq "Single game play" "$RIG_SPOKEN"; do
    xdotool keydown --window "$w" space
    sleep 0.02
    xdotool keyup --window "$w" space
  done
  took=$(($(ms) - t0))
  total=$((total + took))
  [[ -z $best || $took -lt $best ]] && best=$took
  [[ -z $worst || $took -gt $worst ]] && worst=$took
  echo "run $run: ${took} ms"
  xdotool key --window "$w" Escape
  wait_exit 20 >/dev/null
done
echo "$what: mean $((total / runs)) ms, best $best ms, worst $worst ms of $runs runs"
