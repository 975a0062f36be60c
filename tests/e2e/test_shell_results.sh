#!/usr/bin/env bash
# How a game's end is heard, with a speech service that takes time to speak and records only
# what it said to the end: the game's last words, then its result line, then the reader's help,
# none cut off. A game that fails (while running, while loading, or with no entry function) is
# logged, the player is told, and its menu comes back, as often as it is played.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"
source "$SRC_DIR/tests/e2e/slow_speech.sh"

game_intro="Select an option from the menu"
list_intro="Select a game from this room..."
reader_help="Use up and down arrows to navigate, or space to read the whole message. Press the letter c to copy the whole message to the clipboard, or shift+c for the current line. Press enter to continue."

game_folder
house_offline
mkdir -p "$(dirname "$(house_file)")"
cat >"$(house_file)" <<'EOF'
[{"name":"attic","sound":"","testing":0,"games":[
   {"name":"last_words","testing":false},{"name":"broken_run","testing":false},
   {"name":"broken_load","testing":false},{"name":"no_entry","testing":false}]}]
EOF
# Speaks, as the games do, just before its result reader opens.
cat >extras/last_words <<'EOF'
function run_game_last_words()
  sr:speak_any_interrupt("Right! witch.")
  kb = tqx.keyboard()
  show_message({"You spelled 3 of 5 words.", "Well done."}, {"I spelled 3 of 5 words."})
  return false
end
EOF
cat >extras/broken_run <<'EOF'
function run_game_broken_run()
  sr:speak_any("Broken run starts.")
  local missing
  return missing.field
end
EOF
printf 'this is not Lua\n' >extras/broken_load
printf 'broken = true\n' >extras/no_entry
slow_speech

start_game
to_main_menu
forget_spoken; tap Return
wait_spoken_line "Select a room of the house"
wait_spoken_line attic
forget_spoken; tap Return
wait_spoken_line "$list_intro" 20
wait_spoken_line "last words"

echo "--- the game's last words, its result, then the help"
forget_spoken; tap Return
wait_spoken_line "$game_intro"
wait_spoken_line Play
forget_spoken; tap Return
wait_reader_help 30
assert_eq "$(printf '%s\n' "Right! witch." "You spelled 3 of 5 words." "$reader_help")" \
  "$(spoken)" "everything said whole, in this order"
forget_spoken
tap Return
wait_spoken_line "$game_intro"
forget_spoken; tap Escape
wait_spoken_line "$list_intro"

# failing GAME POSITION WHY: from the game list, the game at POSITION of the list fails twice in a row with WHY in
# the log; each time the player hears why the game stopped and its menu comes back.
failing() {
  local game=$1 position=$2 why=$3 i
  echo "--- $game fails"
  forget_spoken; tap Escape
  wait_spoken_line "Select a room of the house"
  forget_spoken; tap Return
  wait_spoken_line "$list_intro"
  for ((i = 1; i < position; i++)); do forget_spoken; tap Down; done
  wait_spoken_line "${game//_/ }"
  forget_spoken; tap Return
  wait_spoken_line "$game_intro"
  for i in 1 2; do
    forget_spoken; tap Return
    wait_spoken_line "The game ${game//_/ } stopped because of an error." 15
    wait_spoken_line "$game_intro" 15
    wait_spoken_line Play
  done
  assert_eq 2 "$(grep -c "ERR: .*$why" errors.log)" "two ERR lines naming the fault"
  forget_spoken; tap Escape
  wait_spoken_line "$list_intro"
}
failing broken_run 2 "attempt to index"
failing broken_load 3 "broken_load"
failing no_entry 4 "defines no function run_game_no_entry"

forget_spoken; tap Escape
wait_spoken_line "Select a room of the house"
forget_spoken; tap Escape
wait_spoken_line "Select an option from the menu by pressing enter."
quit_game
