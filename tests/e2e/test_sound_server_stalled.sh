#!/usr/bin/env bash
# A sound server that stops answering (SIGSTOP) under a running menu: Enter still chooses, since
# the wait for the select cue and for a room's walk-in sound ends by the sound's own length and
# a short margin (in linear play, a few seconds after the sound stands still), and the music's fade takes its time as ever; once the server goes on (SIGCONT)
# so does the sound, and the game with it.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"
game_folder
house_offline

length_of() {
  ffmpeg -loglevel error -y -i "$GAME_DIR/sounds/$1" -c:a pcm_s16le "$1.wav"
  sound_duration "$1.wav"
}
select_len=$(length_of menu_select.opus)
porch_len=$(length_of walk_on_porch.opus)
# The margin a wait allows past a sound's end, and what speech and a key press add here.
margin=0.5
slack=1.5
bound() { awk -v l="$1" -v m="$margin" -v s="$slack" 'BEGIN { print l + m + s }'; }

start_game
to_main_menu
pulse_stop
on_exit "kill -CONT $PULSE_PID 2>/dev/null"
# Let the output's buffers fill, so the mixer is held by the stopped server.
sleep 1

forget_spoken; tap Down
wait_spoken_line "Linear play all games" 5
forget_spoken; tap Up
wait_spoken_line "Single game play" 5

echo "--- Enter on the main menu with the server stopped"
forget_spoken; start=$(now); tap Return
wait_spoken_line "Select a room of the house" "$(bound "$select_len")"
echo "ok: the room menu came $(since "$start") s after Enter (select cue $select_len s)"
wait_spoken_line porch

echo "--- a room's walk-in sound with the server stopped"
forget_spoken; start=$(now); tap Return
wait_spoken_line "Select a game from this room..." "$(bound "$(awk -v a="$select_len" \
  -v b="$porch_len" 'BEGIN { print a + b }')")"
echo "ok: the game list came $(since "$start") s after Enter (cue and walk-in $select_len + $porch_len s)"

forget_spoken; tap Escape
wait_spoken_line "Select a room of the house" 5
forget_spoken; tap Escape
wait_spoken_line "Select an option from the menu by pressing enter." 5
wait_spoken_line "Single game play"

echo "--- the music's fade and the credits with the server stopped"
forget_spoken; tap Down Down Down Down
wait_spoken_line Credits 5
# The cue, then the 2.5 s fade of the music, then the reader.
forget_spoken; start=$(now); tap Return
wait_spoken_prefix "Use up and down arrows to navigate" "$(bound "$(awk -v a="$select_len" \
  'BEGIN { print a + 2.5 }')")"
echo "ok: the credits came $(since "$start") s after Enter"
forget_spoken; tap Return
wait_spoken_line "Select an option from the menu by pressing enter." 5

echo "--- linear play's walk-in sounds with the server stopped"
# The run waits for each room's footsteps before it goes on (this game folder has no games): a
# sound that stands still on the stopped output ends a few seconds after it stopped moving.
forget_spoken; tap Down
wait_spoken_line "Linear play all games" 5
forget_spoken; tap Return
wait_spoken_line porch 10
start=$(now)
wait_spoken_line "back yard" "$(awk -v b="$porch_len" 'BEGIN { print b + 3 + 3 }')"
echo "ok: the next room came $(since "$start") s after the porch (walk-in $porch_len s)"
wait_spoken_prefix "Linear play is over" 40
wait_spoken_line "Select an option from the menu by pressing enter." 15
wait_spoken_line "Single game play"

echo "--- the server goes on: so do the sound and the game"
pulse_continue
record_start after.wav
wait_heard 5
forget_spoken; tap Down
wait_spoken_line "Linear play all games" 5
forget_spoken; tap Up
wait_spoken_line "Single game play" 5
record_stop
quit_game
