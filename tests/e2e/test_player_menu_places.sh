#!/usr/bin/env bash
# Remember menu places, with two games whose own menus have the same items: each game's menu opens
# on the item chosen last in it, not on the one chosen in the other game's.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"

game_folder
house_offline
make_game alpha false
make_game bravo false
mkdir -p "$(dirname "$(house_file)")"
cat >"$(house_file)" <<'HOUSE'
[{"name":"hall","sound":"","testing":0,"games":[
   {"name":"alpha","testing":false},{"name":"bravo","testing":false}]}]
HOUSE
printf '{"version": 1, "remember_menu_places": true}\n' >"$(settings_file)"

start_game
to_main_menu
forget_spoken; tap Return
wait_spoken_line "Select a room of the house"
wait_spoken_line hall
forget_spoken; tap Return
wait_spoken_line "Select a game from this room..."
wait_spoken_line alpha

echo "--- alpha's menu left with back"
forget_spoken; tap Return
wait_spoken_line "$game_intro"
wait_spoken_line Play
forget_spoken; tap End
wait_spoken_line back
forget_spoken; tap Return
wait_spoken_line "Select a game from this room..."
wait_spoken_line alpha

echo "--- bravo's menu opens on its own first item"
forget_spoken; tap Down
wait_spoken_line bravo
forget_spoken; tap Return
wait_spoken_line "$game_intro"
wait_spoken_line Play
forget_spoken; tap Escape
wait_spoken_line "Select a game from this room..."
wait_spoken_line bravo

echo "--- alpha's menu opens on back, where it was left"
forget_spoken; tap Up
wait_spoken_line alpha
forget_spoken; tap Return
wait_spoken_line "$game_intro"
wait_spoken_line back
