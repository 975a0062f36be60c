#!/usr/bin/env bash
# Linear play and survival mode: every room announced in order with its walk-in sound, only the
# installed non-testing games run, and survival ends on a game that returns exactly true. Then a
# served house: names with spaces, a room without its testing count, odd walk-in paths.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"

main_intro="Select an option from the menu by pressing enter."
rooms_spoken() { grep -Fx -e porch -e "back yard" -e celler -e "living room" "$RIG_SPOKEN" || true; }

game_folder
house_offline
make_game dunk_the_fruit 1
make_game spooky_jumble
make_game gourd_dash true
make_game hag_construct
make_game ring_toss
start_game
to_main_menu

echo "--- linear play"
forget_spoken; tap Down
wait_spoken_line "Linear play all games"
forget_spoken; tap Return
wait_spoken_line "$main_intro" 60
wait_spoken_line "Single game play"
assert_eq "$(printf 'porch\nback yard\nceller\nliving room')" "$(rooms_spoken)" \
  "rooms announced in order"
assert_eq "dunk_the_fruit 0" "$(ran | head -1)" "the porch's game first"
assert_eq "$(printf 'gourd_dash 0\nhag_construct 0')" "$(ran | sed -n '2,3p' | sort)" \
  "the back yard's games next, in either order"
assert_eq "ring_toss 0" "$(ran | sed -n '4,$p')" "then the living room's; no testing game"
log_lacks "Could not load sound"

echo "--- survival mode"
rm ran.txt
forget_spoken; tap Down Down
wait_spoken_line "Survival mode"
forget_spoken; tap Return
wait_spoken_line "$main_intro" 60
assert_eq "$(printf 'porch\nback yard')" "$(rooms_spoken)" "rooms announced until the end"
assert_eq "dunk_the_fruit 0" "$(ran | head -1)" "a result of 1 goes on"
assert_eq "gourd_dash 0" "$(ran | tail -1)" "the run ends on the game that returned true"
quit_game
log_lacks "ERR: "

echo "--- a served house"
game_folder menu_select.opus menu_move.opus
cat >served.json <<'EOF'
[{"name":"attic","sound":"","testing":0,
  "games":[{"name":"night owl","testing":false},{"name":"grey cat","testing":false}]},
 {"name":"hall","sound":"../outside.opus",
  "games":[{"name":"moth","testing":true},{"name":"spider","testing":false}]}]
EOF
house_serve served.json
make_game "night owl"
make_game grey_cat
make_game spider
start_game
to_main_menu
forget_spoken; tap Return
wait_spoken_line "Select a room of the house"
wait_spoken_line attic
forget_spoken; tap Return
wait_spoken_line "Select a game from this room..."
wait_spoken_line "night owl"
forget_spoken; tap Down
wait_spoken_line "There are some games from this room you don't have. You can download them by pressing enter here!"
# Item 3 of the game list, as "Back to main menu" is item 3 of the room menu.
forget_spoken; tap Down
wait_spoken_line "Back to room selection"
forget_spoken; tap Return
wait_spoken_line "Select a room of the house"
wait_spoken_line attic
# The hall's testing count is missing: it is counted from its games, so the missing testing game
# brings no download item.
forget_spoken; tap Down
wait_spoken_line hall
forget_spoken; tap Return
wait_spoken_line "Select a game from this room..."
wait_spoken_line spider
forget_spoken; tap Down
wait_spoken_line "Back to room selection"
forget_spoken; tap Escape
wait_spoken_line "Select a room of the house"
forget_spoken; tap Escape
wait_spoken_line "$main_intro"
forget_spoken; tap Down
wait_spoken_line "Linear play all games"
forget_spoken; tap Return
wait_spoken_line "$main_intro" 30
assert_eq "$(printf 'night owl 0\nspider 0')" "$(ran)" \
  "the game with a space runs from its file; only installed games"
quit_game
log_lacks "outside"
log_lacks "ERR: "
