#!/usr/bin/env bash
# The real program started in an empty directory: the embedded shell runs, logs its search paths,
# and ends with status 0 when the player leaves. A failing start (a module the shell needs is not
# on the search path) is one ERR entry and still status 0; a minigame raising an error is one ERR
# entry with its traceback, told to the player, and the game goes on.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"

res="$GAME_DIR/"

echo "--- an empty directory, Escape at the logo and in the main menu"
scratch
house_offline
start_game "with space" ""
logo_running unheard
tap Escape
wait_spoken_line "Select an option from the menu by pressing enter."
wait_spoken_line "Single game play"
quit_game
[ ! -s "$PROGRAM_OUT" ] || fail "the program printed to standard output: $(cat "$PROGRAM_OUT")"
assert_eq "Resources path: $res" "$(sed -n 1p errors.log)" "first log line"
starts_with() { # starts_with PREFIX TEXT WHAT
  [[ $2 == "$1"* ]] || fail "$3: [$2] does not start with [$1]"
  echo "ok: $3"
}
starts_with "Lua path: ./?.lua;./?;./extras/?;$res/?.lua;$res/?;$res/extras/?;" \
  "$(sed -n 2p errors.log)" "the script search path, first entries"
starts_with "Lua module path: $res/?.so;" "$(sed -n 3p errors.log)" \
  "the native module path, first entry"
log_has "Error in downloading house info connection refused!"
log_lacks "ERR: "

echo "--- a module the shell needs is not on the search path"
scratch
start_program env LUA_CPATH="/nonexistent/?.so" "$GLOAM_MANOR"
st=$(wait_exit 20) || fail "the program did not end"
assert_eq 0 "$st" "exit status"
assert_eq 1 "$(grep -c '^ERR: ' errors.log)" "ERR entries"
grep -q "^ERR: .*module 'lfs' not found" errors.log || fail "the entry does not name lfs"

echo "--- a minigame raising an error"
scratch
house_offline
mkdir extras
echo 'function run_game_ring_toss() error("the ring broke") end' >extras/ring_toss
start_game
to_main_menu
forget_spoken; tap Down
wait_spoken_line "Linear play all games"
forget_spoken; tap Return
wait_spoken_line "The game ring toss stopped because of an error." 30
wait_spoken_line "Linear play is over: you played every game. 1 game played, 0 won, 0 lost, 1 stopped by an error." 30
wait_spoken_line "Select an option from the menu by pressing enter." 30
quit_game
assert_eq 1 "$(grep -c 'ERR: ' errors.log)" "ERR entries"
grep -q "ERR: .*the ring broke" errors.log || fail "the entry lacks the minigame's message"
# The traceback follows, from the game's own line down.
grep -q "^stack traceback:" errors.log || fail "the entry has no traceback: $(cat errors.log)"
grep -q "extras/ring_toss:1: in function" errors.log || fail "the traceback lacks the game's line: $(cat errors.log)"
