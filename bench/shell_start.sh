#!/usr/bin/env bash
# Start to the first spoken item, beside its anchor: the time from starting gloam-manor to
# "Single game play" arriving at speech-dispatcher, with the logo skipped at once (Space from the
# moment the window exists) and the house server unreachable on loopback, against a bare Allegro
# program that creates its display, installs keyboard and audio and exits. Runs alternate, so
# both sides see the same load. BENCH_HOUSE=silent instead starts a server that accepts and never
# answers: the house download's deadline plus the ordinary start. Needs the test services:
#
#   tests/rig/with-services.sh bench/shell_start.sh [BUILD_DIR] [RUNS]
# In the suite: 1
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
bare=$SCRATCH/bare_allegro
gcc -O2 -o "$bare" "$SRC_DIR/bench/bare_allegro.c" \
  $(pkg-config --cflags --libs allegro-5 allegro_audio-5)

ns() { date +%s%N; }
# Space held 20 ms at a time from the moment the window exists, until told to stop: the logo
# polls every 5 ms and misses a press released before it looks.
press_space() {
  local w=
  until [[ -e $SCRATCH/stop_pressing ]]; do
    if [[ -z $w ]]; then
      w=$(xdotool search --onlyvisible --name '^Gloam Manor$' 2>/dev/null | head -1) || true
      [[ -n $w ]] && xdotool windowfocus "$w" 2>/dev/null || true
      [[ -z $w ]] && sleep 0.003
      continue
    fi
    xdotool keydown --window "$w" space 2>/dev/null || true
    sleep 0.02
    xdotool keyup --window "$w" space 2>/dev/null || true
  done
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

game_ms=() bare_ms=()
for ((run = 1; run <= runs; run++)); do
  forget_spoken
  rm -f "$SCRATCH/stop_pressing"
  t0=$(ns)
  start_program "$GLOAM_MANOR"
  press_space &
  presser=$!
  until grep -Fxq "Single game play" "$RIG_SPOKEN"; do
    (($(ns) - t0 < 20000000000)) || fail "no first item within 20 s"
    sleep 0.002
  done
  t1=$(ns)
  touch "$SCRATCH/stop_pressing"
  wait "$presser"
  w=$(xdotool search --onlyvisible --name '^Gloam Manor$' | head -1)
  xdotool windowfocus "$w"; xdotool keydown --window "$w" Escape; sleep 0.1; xdotool keyup --window "$w" Escape
  wait_exit 20 >/dev/null
  game_ms+=($(((t1 - t0) / 1000000)))

  t0=$(ns)
  "$bare" start
  t1=$(ns)
  bare_ms+=($(((t1 - t0) / 1000000)))
  echo "run $run: game ${game_ms[-1]} ms, bare Allegro ${bare_ms[-1]} ms"
done
g=$(printf '%s\n' "${game_ms[@]}" | median)
b=$(printf '%s\n' "${bare_ms[@]}" | median)
read -r best worst mean < <(printf '%s\n' "${game_ms[@]}" |
  awk 'NR == 1 || $1 < lo { lo = $1 } NR == 1 || $1 > hi { hi = $1 } { s += $1 }
    END { printf "%d %d %d\n", lo, hi, s / NR }')
echo "$what: median $g ms, mean $mean ms, best $best ms, worst $worst ms of $runs runs"
echo "anchor, bare Allegro display + keyboard + audio: median $b ms"
awk -v g="$g" -v b="$b" 'BEGIN { printf "ratio: %.2fx (goal 1.5x or less)\n", g / b }'
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
