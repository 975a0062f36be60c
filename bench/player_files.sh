#!/usr/bin/env bash
# A start with the player's files damaged in the ways a disk or a hand can damage them: for each
# saved house (a good one, a FIFO, 1 GB sparse, a link to /dev/zero, 100 MB of spaces), and for an
# errors.log or a GLOAM_MANOR_FONT that is a FIFO, the seconds from starting gloam-manor to the main
# menu's first item spoken (the logo skipped), and the program's peak memory. Prints figures; a
# start that never reaches the menu is given as "no menu within 30 s". Needs the test services:
#
#   tests/rig/with-services.sh bench/player_files.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
SRC_DIR=$PWD
out=$(cd "${1:-out}" && pwd)
export SRC_DIR GAME_DIR=$out/game GLOAM_MANOR=$out/game/gloam-manor
source tests/e2e/lib.sh

game_folder menu_select.opus menu_move.opus
house_offline
saved=$(house_file)
mkdir -p "$(dirname "$saved")"
good='[{"name":"attic","sound":"sounds/none.opus","testing":0,"games":[]}]'

ns() { date +%s%N; }
# one WHAT: starts the game (its files set up by the caller), skips the logo with Space, and prints
# the time to "Single game play" and the peak resident memory.
one() {
  local what=$1 t0 t1 w='' reached=''
  forget_spoken
  rm -f peak
  t0=$(ns)
  start_program /usr/bin/time -f %M -o peak "$GLOAM_MANOR"
  while (($(ns) - t0 < 30000000000)); do
    if grep -Fxq "Single game play" "$RIG_SPOKEN"; then
      reached=1
      break
    fi
    [[ -n $w ]] || w=$(xdotool search --onlyvisible --name '^Gloam Manor$' 2>/dev/null | head -1) || true
    if [[ -n $w ]]; then
      xdotool windowfocus "$w" keydown --window "$w" space 2>/dev/null || true
      sleep 0.02
      xdotool keyup --window "$w" space 2>/dev/null || true
    else
      sleep 0.01
    fi
  done
  t1=$(ns)
  if [[ -n $reached ]]; then
    xdotool keydown --window "$w" Escape; sleep 0.1; xdotool keyup --window "$w" Escape
    wait_exit 20 >/dev/null || true
    awk -v ms="$(((t1 - t0) / 1000000))" -v kb="$(cat peak 2>/dev/null || echo 0)" -v w="$what" \
      'BEGIN { printf "%-34s menu in %.2f s, peak %d MB\n", w, ms / 1000, kb / 1024 }'
  else
    stop_program
    printf '%-34s no menu within 30 s\n' "$what"
  fi
}

printf '%s' "$good" >"$saved"
one "saved house, good"
rm -f "$saved"; mkfifo "$saved"
one "saved house, a FIFO"
rm -f "$saved"; truncate -s 1G "$saved"
one "saved house, 1 GB sparse"
rm -f "$saved"; ln -s /dev/zero "$saved"
one "saved house, a link to /dev/zero"
rm -f "$saved"; head -c 100000000 /dev/zero | tr '\0' ' ' >"$saved"
one "saved house, 100 MB of spaces"
printf '%s' "$good" >"$saved"
rm -f errors.log; mkfifo errors.log
one "errors.log a FIFO"
rm -f errors.log
mkfifo font.fifo
GLOAM_MANOR_FONT=$SCRATCH/font.fifo one "GLOAM_MANOR_FONT a FIFO"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
