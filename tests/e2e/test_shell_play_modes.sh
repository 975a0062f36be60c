#!/usr/bin/env bash
# Linear play and survival mode: every room announced in order with its walk-in sound, only the
# installed non-testing games run, and survival ends on a game that returns exactly true. Then a
# served house: names with spaces, a room without its testing count, odd walk-in paths.
set -euo pipefail
source "$SRC_DIR/tests/rig/lib.sh"
source "$SRC_DIR/tests/e2e/shell_lib.sh"

main_intro="Select an option from the menu by pressing enter."
rooms_spoken() { grep -Fx -e porch -e "back yard" -e celler -e "living room" "$RIG_SPOKEN" || true; }

shell_scratch
house_offline
make_game dunk_the_fruit 1
make_game spooky_jumble
make_game gourd_dash true
make_game hag_construct
make_game ring_toss
game_start
to_main_menu

echo "--- linear play"
press Down
said "Linear play all games"
press Return
said "$main_intro" 60
said "Single game play"
rig_assert_eq "$(printf 'porch\nback yard\nceller\nliving room')" "$(rooms_spoken)" \
  "rooms announced in order"
rig_assert_eq "dunk_the_fruit 0" "$(ran | head -1)" "the porch's game first"
rig_assert_eq "$(printf 'gourd_dash 0\nhag_construct 0')" "$(ran | sed -n '2,3p' | sort)" \
  "the back yard's games next, in either order"
rig_assert_eq "ring_toss 0" "$(ran | sed -n '4,$p')" "then the living room's; no testing game"
log_lacks "Could not load sound"

echo "--- survival mode"
rm ran.txt
press Down Down
said "Survival mode"
press Return
said "$main_intro" 60
rig_assert_eq "$(printf 'porch\nback yard')" "$(rooms_spoken)" "rooms announced until the end"
rig_assert_eq "dunk_the_fruit 0" "$(ran | head -1)" "a result of 1 goes on"
rig_assert_eq "gourd_dash 0" "$(ran | tail -1)" "the run ends on the game that returned true"
quit_game
log_lacks "ERR: "

echo "--- a served house"
shell_scratch menu_select.opus menu_move.opus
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
game_start
to_main_menu
press Return
said "Select a room of the house"
said attic
press Return
said "Select a game from this room..."
said "night owl"
press Down
said "There are some games from this room you don't have. You can download them by pressing enter here!"
# Item 3 of the game list, as "Back to main menu" is item 3 of the room menu.
press Down
said "Back to room selection"
press Return
said "Select a room of the house"
said attic
# The hall's testing count is missing: it is counted from its games, so the missing testing game
# brings no download item.
press Down
said hall
press Return
said "Select a game from this room..."
said spider
press Down
said "Back to room selection"
press Escape
said "Select a room of the house"
press Escape
said "$main_intro"
press Down
said "Linear play all games"
press Return
said "$main_intro" 30
rig_assert_eq "$(printf 'night owl 0\nspider 0')" "$(ran)" \
  "the game with a space runs from its file; only installed games"
quit_game
log_lacks "outside"
log_lacks "ERR: "
