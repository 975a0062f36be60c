#!/usr/bin/env bash
# The quick keys outside the menus: during the logo, in the shell's text reader, and while a
# room's walk-in sound holds the game; the last words again there too.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"
game_folder
house_offline

start_game
echo "--- during the logo"
logo_running
forget_spoken; tap Next
wait_spoken_line "Music 90 percent."
to_main_menu

echo "--- in the text reader"
for ((i = 0; i < 3; i++)); do forget_spoken; tap Down; done
wait_spoken_line "Read instructions"
forget_spoken; tap Return
wait_spoken_line "$(grep -v '^$' README | sed -n 1p | sed 's/3QX/3 Q X/g')" 10
wait_spoken_prefix "Use up and down arrows"
line=$(spoken | tail -n 1)
forget_spoken; tap Next
wait_spoken_line "Music 80 percent."
forget_spoken; tap F2
wait_spoken_line "$line"
forget_spoken; tap Escape
wait_spoken_line "$main_intro" 10
wait_spoken_line "Single game play"

echo "--- while a walk-in sound plays"
forget_spoken; tap Return
wait_spoken_line "Select a room of the house"
wait_spoken_line "porch"
forget_spoken; tap Return
sleep 0.3
tap F6
wait_spoken_line "Speech rate 10."
wait_spoken_line "Select a game from this room..." 10
assert_eq "Speech rate 10." "$(spoken | sed -n 1p)" "the answer came during the walk-in sound"
stop_program
