#!/usr/bin/env bash
# "Single game play": the room menu, walk-in sounds, each room's game list with and without the
# download item, a game's menu (Play runs the minigame, learn sounds lists its sounds), and Back
# and Escape at every level.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"

list_intro="Select a game from this room..."
game_intro="Select an option from the menu"
room_intro="Select a room of the house"
main_intro="Select an option from the menu by pressing enter."
no_games="You have no games from this room. You can download them by pressing enter here!"
some_games="There are some games from this room you don't have. You can download them by pressing enter here!"

echo "--- the porch's walk-in sound is heard when the porch is entered"
game_folder walk_on_porch.opus
house_offline
start_game
to_main_menu
forget_spoken; tap Return
wait_spoken_line "$room_intro"
wait_spoken_line porch
record_start walkin.wav
forget_spoken; tap Return
wait_spoken_line "$list_intro" 20
record_stop
assert_between -50 0 "$(sound_level walkin.wav)" "level while entering the porch (dB)"
forget_spoken; tap Escape
wait_spoken_line "$room_intro"
forget_spoken; tap Escape
wait_spoken_line "$main_intro"
quit_game

echo "--- rooms and games of the built-in house"
game_folder
# A sound folder of the test's own in place of the shipped game's (a link into the game folder).
rm -f sounds/dunk_the_fruit
mkdir sounds/dunk_the_fruit
cp "$GAME_DIR/sounds/menu_select.opus" sounds/dunk_the_fruit/splash-big.opus
house_offline
fake_xdg_open
make_game dunk_the_fruit
make_game flee_the_vault
make_game ring_toss
start_game
to_main_menu
forget_spoken; tap Return
wait_spoken_line "$room_intro"
wait_spoken_line porch

# The porch lacks only its testing game: no download item.
forget_spoken; tap Return
wait_spoken_line "$list_intro" 20
wait_spoken_line "dunk the fruit"
forget_spoken; tap Down
wait_spoken_line "Back to room selection"
forget_spoken; tap Down
wait_spoken_line "dunk the fruit"
not_spoken_line "$some_games"

# The game's menu: Play runs the minigame with no arguments and the menu comes back.
forget_spoken; tap Return
wait_spoken_line "$game_intro"
wait_spoken_line Play
forget_spoken; tap Return
wait_spoken_line "$game_intro" 15
wait_spoken_line Play
assert_eq "dunk_the_fruit 0" "$(ran)" "minigames run"

# learn sounds lists the game's sound folder; Escape returns to the game's menu.
forget_spoken; tap Down
wait_spoken_line "learn sounds"
forget_spoken; tap Return
wait_spoken_line "Use your arrow keys to navigate the menu, and enter to play the sound. Pressing space while the sound is playing will stop it." 15
wait_spoken_line "splash big"
forget_spoken; tap Escape
wait_spoken_line "$game_intro"
wait_spoken_line Play

# back, then Escape in the game's menu, both lead to the game list.
forget_spoken; tap Down Down
wait_spoken_line back
forget_spoken; tap Return
wait_spoken_line "$list_intro"
wait_spoken_line "dunk the fruit"
forget_spoken; tap Return
wait_spoken_line "$game_intro"
forget_spoken; tap Escape
wait_spoken_line "$list_intro"
wait_spoken_line "dunk the fruit"

# "Back to room selection" leads to the room menu.
forget_spoken; tap Down
wait_spoken_line "Back to room selection"
forget_spoken; tap Return
wait_spoken_line "$room_intro"
wait_spoken_line porch

# The back yard has none of its games: the download item first, and it opens the store page.
forget_spoken; tap Down
wait_spoken_line "back yard"
forget_spoken; tap Return
wait_spoken_line "$list_intro" 20
wait_spoken_line "$no_games"
forget_spoken; tap Down
wait_spoken_line "Back to room selection"
forget_spoken; tap Up
wait_spoken_line "$no_games"
forget_spoken; tap Return
wait_spoken_line "$list_intro" 15
wait_spoken_line "$no_games"
assert_eq "https://store.3qx.example/gloam-manor" "$(cat xdg-open.args)" "store page opened"
forget_spoken; tap Escape
wait_spoken_line "$room_intro"
wait_spoken_line porch

# After a room with a download item, the celler has all its games: its second to last item is
# its game.
forget_spoken; tap Down Down
wait_spoken_line celler
forget_spoken; tap Return
wait_spoken_line "$list_intro" 20
wait_spoken_line "flee the vault"
forget_spoken; tap Down
wait_spoken_line "Back to room selection"
forget_spoken; tap Up
wait_spoken_line "flee the vault"
forget_spoken; tap Return
wait_spoken_line "$game_intro"
forget_spoken; tap Return
wait_spoken_line "$game_intro" 15
wait_spoken_line Play
forget_spoken; tap Escape
wait_spoken_line "$list_intro"
forget_spoken; tap Escape
wait_spoken_line "$room_intro"

# The living room misses one of its games: the download item comes before the back item.
forget_spoken; tap Up Up
wait_spoken_line "living room"
forget_spoken; tap Return
wait_spoken_line "$list_intro" 20
wait_spoken_line "ring toss"
forget_spoken; tap Down
wait_spoken_line "$some_games"
forget_spoken; tap Down
wait_spoken_line "Back to room selection"
forget_spoken; tap Return
wait_spoken_line "$room_intro"
wait_spoken_line porch

# The room menu's last item and Escape both lead to the main menu.
forget_spoken; tap Up
wait_spoken_line "Back to main menu"
forget_spoken; tap Return
wait_spoken_line "$main_intro"
wait_spoken_line "Single game play"
forget_spoken; tap Return
wait_spoken_line "$room_intro"
forget_spoken; tap Escape
wait_spoken_line "$main_intro"
quit_game
assert_eq "$(printf 'dunk_the_fruit 0\nflee_the_vault 0')" "$(ran)" "minigames run"
log_lacks "ERR: "
