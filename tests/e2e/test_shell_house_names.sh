#!/usr/bin/env bash
# Where the house is kept and how its rooms are named: a data folder that is not absolute (a
# relative HOME with an empty XDG_DATA_HOME) is neither read nor written, and nothing is made at
# the root; a room named only by control characters is spoken by its place.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"

game_folder menu_select.opus menu_move.opus

# rooms_are FIRST SECOND: the room menu speaks FIRST, then SECOND after Down; back out and quit.
rooms_are() {
  to_main_menu
  forget_spoken; tap Return
  wait_spoken_line "Select a room of the house"
  wait_spoken_line "$1"
  forget_spoken; tap Down
  wait_spoken_line "$2"
  forget_spoken; tap Escape
  wait_spoken_line "Select an option from the menu by pressing enter."
  quit_game
}

echo "--- a relative HOME and an empty XDG_DATA_HOME"
house_offline
rel=gloam-relative-home-$$-$RANDOM
[ ! -e "/$rel" ] || fail "/$rel is there before the start"
on_exit "rm -rf -- '/$rel'"
# A house where the relative folder would put it, seen from the working folder.
relative_house="$rel/3QX Solutions/Gloam Manor/house.json"
mkdir -p "$(dirname "$relative_house")"
attic='[{"name":"attic","sound":"","testing":0,"games":[]},'
attic+='{"name":"crypt","sound":"","testing":0,"games":[]}]'
printf '%s' "$attic" >"$relative_house"
rm -f errors.log
HOME=$rel XDG_DATA_HOME='' start_game
rooms_are porch "back yard"
[ ! -e "/$rel" ] || fail "the game made /$rel at the root: $(find "/$rel")"
assert_eq "$attic" "$(cat "$relative_house")" "the house under the relative folder is left alone"
log_has "Could not write house file!"
log_lacks "ERR: "

echo "--- a room named only by control characters"
printf '%s' '[{"name":"\u0001\u0002\t","sound":"","testing":0,"games":[]},' \
  '{"name":"crypt","sound":"","testing":0,"games":[]}]' >served.json
house_serve served.json
rm -f errors.log
start_game
rooms_are "Room 1" crypt
assert_eq "$(printf 'Room 1\ncrypt')" "$(room_names "$(house_file)")" \
  "the house is saved with the name"
