#!/usr/bin/env bash
# Escape in the main menu asks before the game ends: Escape to the question stays on the item the
# player was on, Enter quits with a goodbye heard whole (the speech paced like a voice, recorded
# only when said whole); the exit item quits with the goodbye too.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"
source "$SRC_DIR/tests/e2e/slow_speech.sh"

game_folder
house_offline
slow_speech 0.058
start_game
to_main_menu

echo "--- Escape, then Escape: the game stays"
forget_spoken; tap Down
wait_spoken_line "Linear play all games"
forget_spoken; tap Escape
wait_spoken_line "$quit_question"
forget_spoken; tap Escape
wait_spoken_line "Linear play all games"
sleep 0.5
expect_spoken_lines "the item again, nothing else" "Linear play all games"
forget_spoken; tap Down
wait_spoken_line "Survival mode"

echo "--- Escape, then Enter: goodbye"
forget_spoken; tap Escape
wait_spoken_line "$quit_question"
forget_spoken; tap Return
st=$(wait_exit 20) || fail "the game did not end after Enter to the question"
assert_eq 0 "$st" "exit status"
expect_spoken_lines "the goodbye heard whole before the window went" "Goodbye."

echo "--- the exit item: goodbye, no question"
start_game
to_main_menu
forget_spoken; tap Up
wait_spoken_line exit
forget_spoken; tap Return
st=$(wait_exit 20) || fail "the game did not end on exit"
assert_eq 0 "$st" "exit status"
expect_spoken_lines "no question, a goodbye" "Goodbye."
