#!/usr/bin/env bash
# Dunk the fruit, from the porch: instructions, Escape, a round with a catch (the fruit found by
# sweeping the tub), a round without one (a loss, ending survival mode) with a pause for help
# that outlasts the round, and a won round in survival mode, which goes on.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"

rules="Dunk the fruit. A fruit bobs along the tub in front of you. Move your head with the left and right arrows and press space to dunk: you catch the fruit when it is right in front of you. You have 12 seconds. F1 repeats this, escape leaves."
instructions="$rules Press enter to start."

# sweep: catch the fruit, once the round is heard to begin (the fruit bobs). The head goes to the
# tub's second spot and dunks at every spot to the other end, and back again if need be. A dunk
# covers three spots, so the fruit, moving a spot at a time, can slip past the head only by
# moving three times between two dunks, which takes over 1.8 s; a dunk comes about every 0.7 s.
sweep() {
  local spot key=Right
  wait_heard 5
  for _ in 1 2 3; do tap Left; done
  for spot in 2 3 4 5 6 7 8 7 6 5 4 3 2; do
    tap space
    # The head needs half a second between two dunks; the taps' own pace makes up the rest.
    spoken_prefix_within "Caught one!" 0.4 && { echo "ok: caught at spot $spot"; return 0; }
    [ "$spot" = 8 ] && key=Left
    [ "$spot" = 2 ] && [ "$key" = Left ] && break
    tap "$key"
  done
  wait_spoken_line "Caught one!" 2
}

game_setup dunk_the_fruit
export GLOAM_MANOR_SEED=11 GLOAM_MANOR_ROUND_SECONDS=12
start_game
to_main_menu

echo "--- instructions, F1 before and while playing, Escape while playing"
to_game_menu 1 porch dunk_the_fruit
learn_sounds_are "dunk splash" "fruit bob" "fruit catch" "head swish" "time up" "tub edge"
forget_spoken; tap Return
wait_spoken_line "$instructions"
forget_spoken
tap F1
wait_spoken_line "$instructions"
tap Return
wait_heard 5
forget_spoken
tap F1
wait_spoken_line "$rules"
forget_spoken
tap Escape
left_at_once "while playing"

echo "--- a round with a catch"
play_again
wait_spoken_line "$instructions"
tap Return
sweep
result "You won! Time is up! You caught 1 fruit in 12 seconds." 20 "Well bobbed!"
close_result

echo "--- Escape before the start"
play_again
wait_spoken_line "$instructions"
forget_spoken
tap Escape
left_at_once "at the instructions"
leave_game_menu

echo "--- survival mode: help stops the clock; a round without a catch loses, and starts from nothing"
survival
wait_spoken_line "$instructions" 30
tap Return
wait_heard 5
forget_spoken
tap F1
wait_spoken_line "$rules" 5
wait_spoken_line "Paused. Press enter to go on." 5
# Longer than the whole round: a running clock would have ended it meanwhile.
sleep 13
not_spoken_line "$reader_help"
tap Return
wait_spoken_line "Go on." 5
result "You lost. Time is up! You caught no fruit in 12 seconds." 20 \
  "Not a single bite. The fruit wins this round."
close_result
survival_ended

echo "--- survival mode: a round with a catch goes on"
survival
wait_spoken_line "$instructions" 30
tap Return
sweep
result "You won! Time is up! You caught 1 fruit in 12 seconds." 20
close_result
survival_went_on

quit_game
no_errors
