#!/usr/bin/env bash
# F1 helps everywhere: in a menu it says the menu's keys once and the menu stays where it was; in
# ring toss's aim and throw bars it stops the round for the game's help and the way out of any
# game, says again after 8 s of quiet that Enter goes on, and Enter starts the bar again.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"

menu_keys="Up and down arrows, or I and K, move through the menu. Home and End go to the first and the last item. Enter chooses. Escape or Q leaves. $quick_keys_help"
instructions="Ring toss. A bottle hums somewhere in front of you; you have 5 rings. First aim: a sound sweeps from left to right, press space when it sounds where the bottle is. Then throw: a whistle rises and falls, press space when it is as high as the bottle's hum. Backspace takes an aim back. F1 repeats this, escape leaves."
paused="Paused. Press enter to go on."
leave="Hold escape for 2 seconds to leave any game."

echo "--- F1 in the main menu"
game_folder
house_offline
start_game
to_main_menu
forget_spoken; tap F1
wait_spoken_line "$menu_keys"
sleep 0.3
expect_spoken_lines "F1 says the keys once" "$menu_keys"
forget_spoken; tap Down
wait_spoken_line "Linear play all games"
quit_game

echo "--- F1 in ring toss's bars"
game_folder
cp "$GAME_DIR/extras/ring_toss" extras/
house_offline
export GLOAM_MANOR_SEED=28
GLOAM_MANOR_GAME_DIR=$SCRATCH start_program bash "$SRC_DIR/tools/run_minigame.sh" ring_toss
find_window >/dev/null || fail "the runner opened no window"
wait_spoken_prefix "Ring toss. " 20
forget_spoken; tap Return
wait_spoken_line "Aim." 10
# The bar reads keys from its start, a moment after its prompt is heard.
sleep 0.3
forget_spoken; tap F1
wait_spoken_line "$paused" 5
expect_spoken_lines "the aim stopped for the help" "$instructions" "$leave" "$paused"
echo "--- quiet: Enter is named again after 8 s"
t0=$(now)
wait_spoken_count 4 12
took=$(since "$t0")
expect_spoken_lines "the pause said again" "$instructions" "$leave" "$paused" "$paused"
assert_between 7 10 "$took" "seconds of quiet before the pause is said again"
forget_spoken; tap Return
wait_spoken_line "Aim." 5
expect_spoken_lines "Enter goes on, and the aim starts again" "Go on." "Aim."

echo "--- F1 in the throw"
forget_spoken; tap space
wait_spoken_line "Throw." 5
sleep 0.3
forget_spoken; tap F1
wait_spoken_line "$paused" 5
forget_spoken; tap Return
wait_spoken_line "Throw." 5
expect_spoken_lines "the throw starts again after the help" "Go on." "Throw."
tap Escape
st=$(wait_exit 20) || fail "the runner did not end"
assert_eq 0 "$st" "exit status"
no_errors
