#!/usr/bin/env bash
# A stopped speech service does not freeze the game: with the rig's speech-dispatcher stopped
# (SIGSTOP) under the main menu, the keys still move through the menu, speech comes back when the
# service is continued, and Escape with Enter to its question still ends the game while the
# service is stopped.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"
game_folder
house_offline
speechd=$(cat "$RIG_DIR/speechd/speechd.pid")
on_exit "kill -CONT $speechd 2>/dev/null"

start_game
to_main_menu

echo "--- the service stopped: two Downs, then continued: one more"
kill -STOP "$speechd"
forget_spoken
tap Down
tap Down
sleep 0.5
kill -CONT "$speechd"
forget_spoken
tap Down
# Two Downs from the first item and this one: the keys went on working while speech was away.
wait_spoken_line "Read instructions" 5

echo "--- stopped again: Escape and Enter end the game"
kill -STOP "$speechd"
t0=$(now)
tap Escape Return
st=$(wait_exit 10) || fail "the game did not end on Escape and Enter while speech was stopped"
assert_eq 0 "$st" "exit status"
took=$(since "$t0")
echo "the game ended $took s after Escape and Enter"
assert_between 0 5 "$took" "seconds from Escape and Enter to the end"
kill -CONT "$speechd"
no_errors
