#!/usr/bin/env bash
# The X server goes away under the running game: the game ends with status 0 and keeps its log,
# instead of hanging in its exit handlers.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"

game_folder menu_select.opus menu_move.opus
house_offline

# An X server of this test's own, so the rig's stays up.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$SCRATCH/display" \
  </dev/null >"$SCRATCH/xvfb.log" 2>&1 &
xvfb=$!
on_exit "_stop_pid $xvfb"
for ((i = 0; i < 200; i++)); do
  [ -s "$SCRATCH/display" ] && break
  sleep 0.05
done
[ -s "$SCRATCH/display" ] || fail "the test's Xvfb did not start: $(cat "$SCRATCH/xvfb.log")"
DISPLAY=:$(cat "$SCRATCH/display")
export DISPLAY

start_game
to_main_menu
kill -KILL "$xvfb"
wait "$xvfb" 2>/dev/null || true
echo "ok: the X server is gone"
st=$(wait_exit 15) || fail "the game did not end after its display went away"
assert_eq 0 "$st" "exit status"
log_has "Resources path: "
log_has "Lost the connection to the display."
