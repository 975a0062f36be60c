#!/usr/bin/env bash
# The logo as the player meets it: from starting gloam-manor to the logo's first sound on the
# sink, and from Space pressed a second into the logo to the main menu's first words reaching
# speech-dispatcher; with the house server unreachable on loopback, and with one that accepts the
# connection and never answers (the download runs beside the logo). Needs the test services:
#
#   tests/rig/with-services.sh bench/logo_start.sh [BUILD_DIR] [RUNS]
# In the suite: 1
set -euo pipefail
cd "$(dirname "$0")/.."
SRC_DIR=$PWD
out=$(cd "${1:-out}" && pwd)
runs=${2:-8}
export SRC_DIR GAME_DIR=$out/game GLOAM_MANOR=$out/game/gloam-manor
source tests/e2e/lib.sh

game_folder
intro="Select an option from the menu by pressing enter."
now_s() { date +%s.%N; }
declare -A starts skips urls
house_stuck silent
urls[silent]=$GLOAM_MANOR_HOUSE_URL
house_offline
urls[offline]=$GLOAM_MANOR_HOUSE_URL
# one_run MODE: one start with the house server MODE (offline or silent); adds its figures.
one_run() {
  export GLOAM_MANOR_HOUSE_URL=${urls[$1]}
  rm -f rec.wav
  parecord --device=ci_sink.monitor --file-format=wav --latency-msec=5 --rate=48000 \
    --channels=1 --format=s16le rec.wav </dev/null 2>/dev/null &
  rec=$!
  until [[ -f rec.wav ]] && (($(stat -c %s rec.wav) > 44)); do sleep 0.001; done
  # The recording's first sample in wall time: now, less what has already arrived.
  rec0=$(awk -v n="$(now_s)" -v b="$(stat -c %s rec.wav)" 'BEGIN { printf "%.6f", n - (b - 44) / 96000 }')
  forget_spoken
  t0=$(now_s)
  start_program "$GLOAM_MANOR"
  w=$(timeout 20 xdotool search --sync --onlyvisible --pid "$(program_pid)" | head -1)
  xdotool windowfocus --sync "$w"
  xdotool mousemove --window "$w" 10 10
  sleep 1.5
  kill -INT "$rec"
  wait "$rec" 2>/dev/null || true
  # The logo's first sample above -40 dBFS after the start (awk stops reading there).
  onset=$(sox rec.wav -t dat - | awk -v from="$(awk -v a="$t0" -v b="$rec0" 'BEGIN { print a - b }')" \
    '/^;/ { next } $1 >= from && ($2 > 0.01 || $2 < -0.01) { printf "%.1f", ($1 - from) * 1000; exit }' || true)
  [[ -n $onset ]] || { echo "run $run ($1): no logo heard" >&2; exit 1; }
  starts[$1]+=" $onset"
  # A press of 20 ms: the logo polls every 5 ms and misses a press released before it looks.
  k0=$(now_s)
  xdotool keydown --window "$w" space
  sleep 0.02
  xdotool keyup --window "$w" space
  until grep -Fxq "$intro" "$RIG_SPOKEN"; do sleep 0.001; done
  skip=$(awk -v a="$k0" -v b="$(now_s)" 'BEGIN { printf "%.1f", (b - a) * 1000 }')
  skips[$1]+=" $skip"
  echo "run $run ($1 server): logo heard after $onset ms, Space to the main menu's words $skip ms"
  xdotool key --window "$w" Escape
  wait_exit 20 >/dev/null
}
for ((run = 1; run <= runs; run++)); do
  one_run offline
  one_run silent
done
summary() {
  printf '%s\n' "${@:2}" | sort -n | awk -v name="$1" '{ v[NR] = $1; s += $1 }
    END { printf "%-52s median %7.1f ms  mean %7.1f ms  best %7.1f  worst %7.1f  (n=%d)\n",
      name, v[int((NR + 1) / 2)], s / NR, v[1], v[NR], NR }'
}
# shellcheck disable=SC2086
{
  summary "start to the logo's first sound, server unreachable" ${starts[offline]}
  summary "start to the logo's first sound, server silent" ${starts[silent]}
  summary "Space in the logo to the menu's words, unreachable" ${skips[offline]}
  summary "Space 1.5 s into the logo to the menu's words, silent" ${skips[silent]}
  echo "(silent: the menu waits for what is left of the download's 5 s deadline)"
}
echo "(the first includes the recorder's latency and the window's set-up; load: $(cut -d' ' -f1-3 /proc/loadavg))"
