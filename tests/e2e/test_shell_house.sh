#!/usr/bin/env bash
# The house: built in, saved, loaded from the saved copy, downloaded from the game-info server
# with one GET, and every bad source (unreachable server, error page, invalid JSON, JSON that is
# no list of rooms or nests too deep, a server that never answers properly, a full disk) falling
# back to the house the player had.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"

game_folder menu_select.opus menu_move.opus
saved=$(house_file)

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

echo "--- kept offline by the player: the server is not asked, the saved house plays"
cp served.json served.keep
printf '%s\n' '[{"name":"belfry","sound":"sounds/none.opus","testing":0,"games":[]}]' >served.json
settings=$(settings_file)
printf '{"check_online": false}\n' >"$settings"
first_room tower
log_lacks "Error"
assert_eq "GET /gloam-manor-v2.json HTTP/1.1" "$(tr -d '\r' <requests)" "still the one GET of before"
assert_eq "$(printf 'tower\ngarden')" "$(room_names "$saved")" "the saved house is kept"
rm "$settings"
mv served.keep served.json

# bad_source WHERE TEXT MESSAGE: with TEXT served (WHERE=server) or saved (WHERE=saved, server
# unreachable), the log says MESSAGE and the house before it stays in use and saved.
# (Long TEXTs are shown cut.)
bad_source() {
  local where=$1 text=$2 message=$3 expect
  echo "--- bad $where document: ${text:0:60}"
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
# A server glitch that empties the house must not replace the good one.
bad_source server '[]' "Error reading new house file! not a list of rooms"
bad_source server '[{"name":"","games":[]},{"sound":"x.opus"}]' \
  "Error reading new house file! not a list of rooms"
deep=$(printf '%.0s[' {1..5000})
bad_source server "$deep" "Error reading new house file! nested too deeply"
log_lacks "ERR: "
bad_source server "[{\"name\":\"deep\",\"x\":$(printf '%.0s{"a":' {1..40})1$(printf '%.0s}' {1..40})}]" \
  "Error reading new house file! nested too deeply"
echo "--- the server answers with an error page"
rm served.json
first_room tower
log_has "Error reading new house file! "
bad_source saved 'this is not JSON' "Error reading saved house file! "
log_has "Error in downloading house info connection refused!"
bad_source saved 'true' "Error reading saved house file! not a list of rooms"
bad_source saved '[]' "Error reading saved house file! not a list of rooms"
bad_source saved "$deep" "Error reading saved house file! nested too deeply"
log_lacks "ERR: "

echo "--- the house cannot be saved (its file is a directory)"
house_offline
rm -f "$saved"
mkdir "$saved"
first_room porch
log_has "Could not write house file!"
log_lacks "ERR: "

echo "--- a room name that is not UTF-8 is spoken, and so is everything after it"
rmdir "$saved"
printf '[{"name":"\377\376 attic","sound":"sounds/none.opus","testing":0,"games":[]},%s]' \
  '{"name":"crypt","sound":"sounds/none.opus","testing":0,"games":[]}' >served.json
house_serve served.json
rm -f errors.log
start_game
to_main_menu
forget_spoken; tap Return
wait_spoken_line "Select a room of the house"
wait_spoken_line $'\uFFFD\uFFFD attic'
forget_spoken; tap Down
wait_spoken_line crypt
forget_spoken; tap Escape
wait_spoken_line "Select an option from the menu by pressing enter."
wait_spoken_line "Single game play"
quit_game

# stuck MODE LOGGED: with a server of MODE, the main menu comes within 15 s, the saved house is
# used and kept, and the log says LOGGED.
stuck() {
  echo "--- a server that $1"
  house_stuck "$2"
  printf '%s' '[{"name":"attic","sound":"sounds/none.opus","testing":0,"games":[]}]' >"$saved"
  rm -f errors.log
  local t0
  t0=$(now)
  start_game
  to_main_menu
  assert_between 0 15 "$(since "$t0")" "seconds from start to the main menu"
  hear_first_room attic
  quit_game
  log_has "$3"
  assert_eq attic "$(room_names "$saved")" "the saved house is kept"
}
stuck "accepts and never answers" silent "Error in downloading house info timeout!"
stuck "answers a byte every two seconds" trickle "Error in downloading house info timeout!"
stuck "sends a body without end" endless \
  "Error in downloading house info house document larger than 65536 bytes!"

echo "--- the disk is full while the house is saved: the last good copy stays"
dir=$(dirname "$saved")
good='[{"name":"attic","sound":"sounds/none.opus","testing":0,"games":[]}]'
# Bigger than the room left on the disk.
note=$(printf '%.0sno room left on the disk ' {1..400})
printf '[{"name":"tower","note":"%s","sound":"sounds/none.opus","testing":0,"games":[]}]' \
  "$note" >served.json
house_serve served.json
if mount -t tmpfs -o size=8k tmpfs "$dir" 2>/dev/null; then
  on_exit "umount -l '$dir'"
  echo "(a tmpfs of 8 KB)"
elif [ "$(id -u)" -ne 0 ]; then
  chmod 555 "$dir"
  on_exit "chmod 755 '$dir'"
  echo "(no tmpfs: a read-only folder)"
else
  echo "SKIP: cannot mount a tmpfs, and root writes to read-only folders"
  exit 0
fi
printf '%s' "$good" >"$saved"
first_room tower
log_has "Could not write house file!"
log_lacks "ERR: "
assert_eq "$good" "$(cat "$saved")" "the last good copy is whole"
assert_eq house.json "$(ls -A "$dir")" "nothing else is left in the folder"
