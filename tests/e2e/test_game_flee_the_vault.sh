#!/usr/bin/env bash
# Flee the vault, from the cellar: the door hums, Escape, finding the door by walking every cell
# of the vault row by row (from the menu, then in survival mode, which goes on), and a vault
# that seals before the door is found (a loss, ending survival mode).
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"

instructions() {
  echo "Flee the vault. You are locked in a dark vault, 7 steps by 7. Somewhere in its walls a door hums: walk to it with the arrow keys before $1 are up. Up walks forward. Behind you the hum is lower. F1 repeats this, escape leaves. Press enter to start."
}

# step KEY: one step: the arrow pressed, then the quarter second the game allows between steps.
step() {
  tap "$1"
  sleep 0.2
}

escaped() { last_spoken_prefix "You won! You escaped the vault in " >/dev/null; }

# walk_every_cell: to the corner at the left and the back, then along each row in turn, until the
# door is reached. Steps into a wall only bump it.
walk_every_cell() {
  local key=Right
  for _ in 1 2 3 4 5 6; do step Left; escaped && return; done
  for _ in 1 2 3 4 5 6; do step Down; escaped && return; done
  for _ in 1 2 3 4 5 6 7; do
    for _ in 1 2 3 4 5 6; do step "$key"; escaped && return; done
    step Up
    escaped && return
    if [ "$key" = Right ]; then key=Left; else key=Right; fi
  done
  fail "walked every cell without finding the door"
}

game_setup flee_the_vault
export GLOAM_MANOR_SEED=9
unset GLOAM_MANOR_ROUND_SECONDS
start_game
to_main_menu

echo "--- instructions, H, the door's hum, Escape while playing"
to_game_menu 3 celler flee_the_vault
learn_sounds_are "door hum" "door open" footstep "vault sealed" "wall bump"
forget_spoken; tap Return
wait_spoken_line "$(instructions "1 minute and 30 seconds")"
forget_spoken
tap h
wait_spoken_line "$(instructions "1 minute and 30 seconds")"
tap Return
wait_heard 5
record_start hum.wav
sleep 1
record_stop
assert_between -60 -5 "$(sound_level hum.wav)" "level of the door's hum (dB)"
forget_spoken
tap Escape
left_at_once "while playing"

echo "--- walking the vault to the door"
play_again
wait_spoken_line "$(instructions "1 minute and 30 seconds")"
forget_spoken
tap Return
walk_every_cell
wait_reader_help 5
wait_spoken_prefix "You won! You escaped the vault in " 2
forget_spoken
tap Down
wait_spoken_prefix "You took " 3
steps=$(last_spoken_prefix "You took ")
close_result
leave_game_menu

echo "--- survival mode: the same vault again, from the start, goes on"
survival
wait_spoken_line "$(instructions "1 minute and 30 seconds")" 30
forget_spoken
tap Return
walk_every_cell
wait_reader_help 5
forget_spoken
tap Down
wait_spoken_prefix "You took " 3
assert_eq "$steps" "$(last_spoken_prefix "You took ")" "steps counted from the start again"
close_result
survival_went_on
quit_game
no_errors

echo "--- survival mode: the vault seals first, which loses and ends survival mode"
export GLOAM_MANOR_ROUND_SECONDS=3
start_game
to_main_menu
survival
wait_spoken_line "$(instructions "3 seconds")" 30
tap Return
result "You lost. The vault has sealed. You did not find the door within 3 seconds." 10 \
  "You took 0 steps in the dark."
close_result
survival_ended
quit_game
no_errors
