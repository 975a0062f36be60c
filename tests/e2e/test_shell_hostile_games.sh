#!/usr/bin/env bash
# Minigames and a house that would take the game away: a room whose walk-in sound is a network
# address, a game that spins for ever, one that eats a megabyte a frame, compiled games (one of
# them damaged), one that clears the shell's globals, one that logs without end. Each is stopped
# or refused like a failing game: the player hears why and its menu comes back. A game that
# works hard but rests often plays to its end.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"

game_intro="Select an option from the menu"
list_intro="Select a game from this room..."

game_folder menu_select.opus menu_move.opus menu_music.opus
house_offline
mkdir -p "$(dirname "$(house_file)")"
cat >"$(house_file)" <<'EOF2'
[{"name":"hall","sound":"udp://127.0.0.1:9","games":[]},
 {"name":"attic","sound":"","testing":0,"games":[
   {"name":"spin","testing":false},{"name":"hog","testing":false},
   {"name":"bytecode","testing":false},{"name":"compiled game","testing":false},
   {"name":"clears","testing":false},
   {"name":"checker","testing":false},{"name":"rester","testing":false},
   {"name":"logger","testing":false}]}]
EOF2
cat >extras/spin <<'EOF2'
function run_game_spin()
  while true do end
end
EOF2
cat >extras/hog <<'EOF2'
function run_game_hog()
  local kept = {}
  while true do
    kept[#kept + 1] = string.rep("x", 2 ^ 20) .. #kept
    tqx.rest(0.001)
  end
end
EOF2
# Compiled, with one byte of its first function's code changed: loaded, it crashes the program.
printf 'function run_game_bytecode()\n  sr:speak_any_interrupt("compiled")\n  return false\nend\n' \
  >compiled_source.txt
luajit -b compiled_source.txt extras/bytecode
printf '\377' | dd of=extras/bytecode bs=1 seek=16 conv=notrunc status=none
# Undamaged, under a name with a space: the shell loads such a game from its listed file.
printf 'function run_game_compiled_game()\n  return false\nend\n' >compiled_source.txt
luajit -b compiled_source.txt "extras/compiled game"
cat >extras/clears <<'EOF2'
function run_game_clears()
  music, sr, select, move, show_message, house, game_menu, run_game = nil
  linear_play, list_available_games, display_file, main_menu = nil
  string, table, pairs, ipairs, type, tostring, unpack, collectgarbage = nil
  tqx = nil
  return false
end
EOF2
cat >extras/checker <<'EOF2'
function run_game_checker()
  if music and sr and select and move and show_message and house and string and table and tqx then
    sr:speak_any_interrupt("The shell's globals are all there.")
  else
    sr:speak_any_interrupt("Some of the shell's globals are missing.")
  end
  tqx.rest(0.5)
  return false
end
EOF2
cat >extras/rester <<'EOF2'
function run_game_rester()
  sr:speak_any_interrupt("Rester works.")
  local clock = tqx.timer(0.001)
  local sum = 0
  while clock.count < 7000 do
    for i = 1, 1e5 do sum = sum + i % 3 end
    tqx.rest(0.01)
  end
  sr:speak_any_interrupt("Rester finished.")
  tqx.rest(1)
  return false
end
EOF2
cat >extras/logger <<'EOF2'
function run_game_logger()
  for i = 1, 200000 do tqx.log("a chatty game logs line " .. i .. "\n") end
  sr:speak_any_interrupt("Logger done.")
  tqx.rest(0.5)
  return false
end
EOF2

start_game
to_main_menu
forget_spoken; tap Return
wait_spoken_line "Select a room of the house"
wait_spoken_line hall

echo "--- a room whose walk-in sound is a network address opens at once"
forget_spoken; tap Return
wait_spoken_line "$list_intro" 5
wait_spoken_line "You have no games from this room. You can download them by pressing enter here!"
forget_spoken; tap Escape
wait_spoken_line "Select a room of the house"
forget_spoken; tap Down
wait_spoken_line attic
forget_spoken; tap Return
wait_spoken_line "$list_intro"
wait_spoken_line spin

# The game list starts on its first item each time it is shown.
position=1
# to_game POSITION NAME: from the game list, open the menu of the game at POSITION.
to_game() {
  while ((position < $1)); do
    forget_spoken; tap Down
    position=$((position + 1))
  done
  wait_spoken_line "$2"
  forget_spoken; tap Return
  wait_spoken_line "$game_intro"
  wait_spoken_line Play
}
# stopped POSITION NAME: Play on the game; the player hears that it stopped, and its menu.
stopped() {
  echo "--- $2 is stopped"
  to_game "$1" "$2"
  forget_spoken; tap Return
  local started=$SECONDS
  wait_spoken_line "The game $2 stopped because of an error." 20
  echo "stopped after $((SECONDS - started)) s"
  wait_spoken_line "$game_intro" 15
  wait_spoken_line Play
  forget_spoken; tap Escape
  wait_spoken_line "$list_intro"
  position=1
}
# played POSITION NAME LINE: Play on the game; it says LINE and its menu comes back.
played() {
  echo "--- $2 plays"
  to_game "$1" "$2"
  forget_spoken; tap Return
  wait_spoken_line "$3" 20
  wait_spoken_line "$game_intro" 15
  not_spoken_line "The game $2 stopped because of an error."
  forget_spoken; tap Escape
  wait_spoken_line "$list_intro"
  position=1
}

stopped 1 spin
spin_line="ERR: .*extras/spin:2: the script was stopped: it ran 5 seconds without a rest"
grep -q "$spin_line" errors.log ||
  fail "the spin is logged with its place: $(cat errors.log)"
stopped 2 hog
log_has "the script was stopped: its memory passed 512 MB"
stopped 3 bytecode
log_has "ERR: error loading module 'bytecode' from file './extras/bytecode':"
stopped 4 "compiled game"
assert_eq 2 "$(grep -c "attempt to load chunk with wrong mode" errors.log)" \
  "both compiled games refused as compiled"
played 5 clears "$game_intro"
played 6 checker "The shell's globals are all there."
played 7 rester "Rester finished."
played 8 logger "Logger done."
size=$(stat -c %s errors.log)
assert_between 1000000 1048576 "$size" "errors.log size after the chatty game"
assert_eq 1 "$(grep -c 'The log is full (1 MB): later messages are not written.' errors.log)" \
  "the notice, once"
assert_eq "The log is full (1 MB): later messages are not written." "$(tail -n 1 errors.log)" \
  "the notice ends the log"

echo "--- the shell still runs: back to the main menu and out"
forget_spoken; tap Escape
wait_spoken_line "Select a room of the house"
forget_spoken; tap Escape
wait_spoken_line "Select an option from the menu by pressing enter."
quit_game
