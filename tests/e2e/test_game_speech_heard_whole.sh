#!/usr/bin/env bash
# A game's own news is not cut off by its next words: with a speech server whose every message
# takes 2.5 s (and is followed by "end" once it was heard whole), ring toss's "Ring 1 of 5.
# Listen for the bottle.", which takes longer than the 2 s the game waits, is heard to its end
# before "Aim.". The game is started with the minigame runner.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"

game_folder
cp "$GAME_DIR/extras/ring_toss" extras/
house_offline
start_speech_server "$SCRATCH/slow" 2.5
export SPEECHD_ADDRESS=unix_socket:$SCRATCH/slow/speechd.sock RIG_SPOKEN=$SCRATCH/slow/spoken.txt
export GLOAM_MANOR_SEED=28

echo "--- ring toss: the ring's announcement, then the aim"
GLOAM_MANOR_GAME_DIR=$SCRATCH start_program bash "$SRC_DIR/tools/run_minigame.sh" ring_toss
find_window >/dev/null || fail "the runner opened no window"
wait_spoken_prefix "Ring toss. " 20
# The instructions get under way before Enter cuts them off: once, on a busy machine, an Enter at
# once left this slow service without the next message, which is not understood yet.
sleep 0.3
forget_spoken
tap Return
wait_spoken_line "Aim." 10
assert_eq "Ring 1 of 5. Listen for the bottle.
end
Aim." "$(head -n 3 "$RIG_SPOKEN")" "what was heard, in order"
tap Escape
st=$(wait_exit 20) || fail "the runner did not end"
assert_eq 0 "$st" "exit status"
no_errors
