#!/usr/bin/env bash
# The real program started in an empty directory: the embedded shell runs, logs its search paths,
# and ends with status 0 when the player leaves. A failing start (a module the shell needs is not
# on the search path) is one ERR entry and still status 0; a minigame raising an error is one ERR
# entry, told to the player, and the game goes on.
set -euo pipefail
source "$SRC_DIR/tests/rig/lib.sh"
source "$SRC_DIR/tests/e2e/shell_lib.sh"

res="$GAME_DIR/"

echo "--- an empty directory, Escape at the logo and in the main menu"
rig_scratch
house_offline
game_start "with space" ""
logo_running
hold Escape
said "Select an option from the menu by pressing enter."
said "Single game play"
quit_game
[ ! -s "$RIG_OUT" ] || rig_fail "the program printed to standard output: $(cat "$RIG_OUT")"
rig_assert_eq "Resources path: $res" "$(sed -n 1p errors.log)" "first log line"
starts_with() { # starts_with PREFIX TEXT WHAT
  [[ $2 == "$1"* ]] || rig_fail "$3: [$2] does not start with [$1]"
  echo "ok: $3"
}
starts_with "Lua path: ./?.lua;./?;./extras/?;$res/?.lua;$res/?;$res/extras/?;" \
  "$(sed -n 2p errors.log)" "the script search path, first entries"
starts_with "Lua module path: $res/?.so;" "$(sed -n 3p errors.log)" \
  "the native module path, first entry"
log_has "Error in downloading house info connection refused!"
log_lacks "ERR: "

echo "--- a module the shell needs is not on the search path"
rig_scratch
rig_start env LUA_CPATH="/nonexistent/?.so" "$GLOAM_MANOR"
st=$(rig_wait_exit 20) || rig_fail "the program did not end"
rig_assert_eq 0 "$st" "exit status"
rig_assert_eq 1 "$(grep -c '^ERR: ' errors.log)" "ERR entries"
grep -q "^ERR: .*module 'lfs' not found" errors.log || rig_fail "the entry does not name lfs"

echo "--- a minigame raising an error"
rig_scratch
house_offline
mkdir extras
echo 'function run_game_ring_toss() error("the ring broke") end' >extras/ring_toss
game_start
to_main_menu
press Down
said "Linear play all games"
press Return
said "The game ring toss stopped because of an error." 30
said "Linear play is over: you played every game. 1 game played, 0 won, 0 lost, 1 stopped by an error." 30
said "Select an option from the menu by pressing enter." 30
quit_game
rig_assert_eq 1 "$(grep -c 'ERR: ' errors.log)" "ERR entries"
grep -q "ERR: .*the ring broke" errors.log || rig_fail "the entry lacks the minigame's message"
