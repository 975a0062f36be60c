#!/usr/bin/env bash
# The menu music: the built file (length, no clipping, never silent), and on the sink: heard as
# soon as the main menu speaks, and still heard after the file's own length, with no silent
# stretch, while the player waits in the menu.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"
game_folder
house_offline

# quietest_window FILE SECONDS: the lowest RMS level (dBFS) of FILE's consecutive windows.
quietest_window() {
  local file=$1 step=$2 len at=0 low=0 lvl
  len=$(sound_duration "$file")
  while awk -v a="$at" -v s="$step" -v l="$len" 'BEGIN { exit !(a + s <= l) }'; do
    lvl=$(sox "$file" -n trim "$at" "$step" stats 2>&1 | awk '/^RMS lev dB/ { print $4 }')
    [[ $lvl == -inf ]] && lvl=-200
    low=$(awk -v a="$low" -v b="$lvl" 'BEGIN { print (b < a) ? b : a }')
    at=$(awk -v a="$at" -v s="$step" 'BEGIN { print a + s }')
  done
  printf '%s\n' "$low"
}

ffmpeg -loglevel error -y -i "$GAME_DIR/sounds/menu_music.opus" -c:a pcm_s16le music.wav
assert_between 22 26 "$(sound_duration music.wav)" "menu music length (s)"
assert_between -60 -0.1 "$(sound_peak music.wav)" "menu music peak, no clipping (dBFS)"
assert_between -60 0 "$(quietest_window music.wav 0.5)" "quietest half second of the file (dBFS)"

start_game
to_main_menu
# Past the file's own end: a music played once would fall silent there.
listen=$(awk -v d="$(sound_duration music.wav)" 'BEGIN { print d + 6 }')
record_start menu.wav
sleep "$listen"
record_stop
# Heard from the first second under the menu, then through and past the loop point.
sox menu.wav first.wav trim 0 1
assert_between -60 0 "$(sound_level first.wav)" "music in the main menu's first second (dBFS)"
assert_between -60 0 "$(quietest_window menu.wav 0.5)" \
  "quietest half second of $listen s in the main menu (dBFS)"
quit_game
