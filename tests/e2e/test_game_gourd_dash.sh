#!/usr/bin/env bash
# Gourd dash, from the back yard: the first gourd rolls down the player's lane and is dodged,
# Escape, a round survived with a hit (survival mode goes on), and three hits for a player who
# never moves (a loss, ending survival mode).
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"

instructions() {
  echo "Gourd dash. Gourds roll down three lanes toward you, faster and faster. Listen for the one coming down your lane and step aside with the left and right arrows. Survive $1; three hits and you are out. F1 repeats this, escape leaves. Press enter to start."
}

game_setup gourd_dash
export GLOAM_MANOR_SEED=5 GLOAM_MANOR_ROUND_SECONDS=5
start_game
to_main_menu

echo "--- Escape while playing"
to_game_menu 2 "back yard" gourd_dash
learn_sounds_are "gourd hit" "gourd pass" "gourd roll" "gourd squash" "lane edge" "lane step" \
  "time up"
forget_spoken; tap Return
wait_spoken_line "$(instructions "5 seconds")"
tap Return
# The first gourd rolls a second into the round.
wait_heard 5
forget_spoken
tap Escape
left_at_once "while playing"

echo "--- the first gourd comes down the middle lane a second in; stepping aside dodges it"
play_again
wait_spoken_line "$(instructions "5 seconds")"
record_start rolling.wav
tap Return
# The gourd is heard far off, three seconds before it would reach the player: the lane is left at
# once.
wait_heard 5
tap Left
# Into the fence: the edge of the yard, and the lane stays the left one.
tap Left
record_stop
assert_between -60 -5 "$(sound_level rolling.wav)" "level of the rolling gourd (dB)"
result "You won! You survived 5 seconds of rolling gourds!" 20 "You dodged 1 gourd and took 0 hits."
not_spoken_line "Hit! Two lives left."
close_result
leave_game_menu

echo "--- survival mode: standing still, the first gourd hits; surviving the round goes on"
survival
wait_spoken_line "$(instructions "5 seconds")" 30
tap Return
wait_spoken_line "Hit! Two lives left." 10
result "You won! You survived 5 seconds of rolling gourds!" 20 "You dodged 0 gourds and took 1 hit."
close_result
survival_went_on
quit_game
no_errors

echo "--- survival mode: three hits lose and end survival mode"
export GLOAM_MANOR_ROUND_SECONDS=30
start_game
to_main_menu
survival
wait_spoken_line "$(instructions "30 seconds")" 30
tap Return
wait_spoken_line "Hit! Two lives left." 10
wait_spoken_line "Hit! One life left." 10
wait_reader_help 10
wait_spoken_prefix "You lost. Squashed! The third gourd got you after " 1
forget_spoken
tap Down
wait_spoken_line "You dodged 0 gourds."
close_result
survival_ended
quit_game
no_errors
