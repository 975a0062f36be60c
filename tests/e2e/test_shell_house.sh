#!/usr/bin/env bash
# The house: built in, saved, loaded from the saved copy, downloaded from the game-info server
# with one GET, and every bad source (unreachable server, error page, invalid JSON, JSON that is
# no list of rooms) falling back to the house the player had.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"

game_folder menu_select.opus menu_move.opus
saved=$(house_file)

# first_room ROOM: start, open "Single game play", hear ROOM first, go back out and quit.
first_room() {
  rm -f errors.log
  start_game
  to_main_menu
  forget_spoken; tap Return
  wait_spoken_line "Select a room of the house"
  wait_spoken_line "$1"
  forget_spoken; tap Escape
  wait_spoken_line "Select an option from the menu by pressing enter."
  quit_game
}

echo "--- first start without network"
house_offline
[ ! -e "$saved" ] || fail "a saved house before the first start"
first_room porch
log_has "Error in downloading house info connection refused!"
log_lacks "house file"
assert_eq "$(printf 'porch\nback yard\nceller\nliving room')" "$(room_names "$saved")" \
  "rooms of the saved built-in house"
luajit - "$saved" <<'LUA' || fail "the saved house differs from the built-in one"
local f = assert(io.open(arg[1])); local h = require("dkjson").decode(f:read("*a")); f:close()
assert(h[1].sound == "sounds/walk_on_porch.opus" and h[1].testing == 1, "porch")
assert(h[1].games[2].name == "spooky_jumble" and h[1].games[2].testing == true, "spooky_jumble")
assert(h[4].games[1].name == "ring_toss" and h[4].games[1].testing == false, "ring_toss")
LUA

echo "--- second start without network: the saved copy"
cat >"$saved" <<'EOF'
[{"name":"attic","sound":"sounds/none.opus","testing":0,"games":[]},
 {"name":"crypt","sound":"sounds/none.opus","testing":0,"games":[]}]
EOF
first_room attic
log_has "Error in downloading house info connection refused!"
log_lacks "house file"
assert_eq "$(printf 'attic\ncrypt')" "$(room_names "$saved")" "rooms saved again"

echo "--- a served house with other rooms"
cat >served.json <<'EOF'
[{"name":"tower","sound":"sounds/walk_up_tower.opus","testing":0,
  "games":[{"name":"bat_flap","testing":false}]},
 {"name":"garden","sound":"sounds/walk_in_garden.opus","testing":0,"games":[]}]
EOF
house_serve served.json
first_room tower
log_lacks "Error"
assert_eq "GET /gloam-manor-v2.json HTTP/1.1" "$(tr -d '\r' <requests)" "one GET of the house"
assert_eq "$(printf 'tower\ngarden')" "$(room_names "$saved")" "the served house is saved"

# bad_source WHERE TEXT MESSAGE: with TEXT served (WHERE=server) or saved (WHERE=saved, server
# unreachable), the log says MESSAGE and the house before it stays in use and saved.
bad_source() {
  local where=$1 text=$2 message=$3 expect
  echo "--- bad $where document: $text"
  if [ "$where" = server ]; then
    printf '%s' "$text" >served.json
    expect=tower
  else
    house_offline
    printf '%s' "$text" >"$saved"
    expect=porch
  fi
  first_room "$expect"
  log_has "$message"
  assert_eq "$expect" "$(room_names "$saved" | head -1)" "the house saved after it"
}
bad_source server '{"rooms": [' "Error reading new house file! "
bad_source server '42' "Error reading new house file! not a list of rooms"
bad_source server 'null' "Error reading new house file! not a list of rooms"
bad_source server '{"name":"porch","games":[]}' "Error reading new house file! not a list of rooms"
bad_source server '[{"name":"a"}, 7]' "Error reading new house file! room 2 is not an object"
echo "--- the server answers with an error page"
rm served.json
first_room tower
log_has "Error reading new house file! "
bad_source saved 'this is not JSON' "Error reading saved house file! "
log_has "Error in downloading house info connection refused!"
bad_source saved 'true' "Error reading saved house file! not a list of rooms"

echo "--- an empty house: no rooms to choose, linear play says so"
house_serve served.json
printf '[]' >served.json
rm -f errors.log
start_game
to_main_menu
forget_spoken; tap Return
wait_spoken_line "Select an option from the menu by pressing enter."
wait_spoken_line "Single game play"
forget_spoken; tap Down
wait_spoken_line "Linear play all games"
forget_spoken; tap Return
wait_spoken_line "You don't have any games installed. Please redownload gloam manor or contact 3 Q X for assistance." 15
sleep 0.3
tap Return
wait_spoken_line "Select an option from the menu by pressing enter."
wait_spoken_line "Single game play"
quit_game
log_lacks "ERR: "
assert_eq "[]" "$(cat "$saved")" "the empty house is saved"

echo "--- the house cannot be saved (its file is a directory)"
house_offline
rm -f "$saved"
mkdir "$saved"
rm -f errors.log
start_game
to_main_menu
forget_spoken; tap Return
wait_spoken_line "Select a room of the house"
wait_spoken_line porch
forget_spoken; tap Escape
wait_spoken_line "Select an option from the menu by pressing enter."
quit_game
log_has "Could not write house file!"
log_lacks "ERR: "
