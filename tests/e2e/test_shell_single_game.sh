#!/usr/bin/env bash
# "Single game play": the room menu, walk-in sounds, each room's game list with and without the
# download item, a game's menu (Play runs the minigame, learn sounds lists its sounds), and Back
# and Escape at every level.
set -euo pipefail
source "$SRC_DIR/tests/rig/lib.sh"
source "$SRC_DIR/tests/e2e/shell_lib.sh"

list_intro="Select a game from this room..."
game_intro="Select an option from the menu"
room_intro="Select a room of the house"
main_intro="Select an option from the menu by pressing enter."
no_games="You have no games from this room. You can download them by pressing enter here!"
some_games="There are some games from this room you don't have. You can download them by pressing enter here!"

echo "--- the porch's walk-in sound is heard when the porch is entered"
shell_scratch walk_on_porch.opus
house_offline
game_start
to_main_menu
press Return
said "$room_intro"
said porch
rig_record_start walkin.wav
press Return
said "$list_intro" 20
rig_record_stop
rig_assert_between -50 0 "$(rig_level walkin.wav)" "level while entering the porch (dB)"
press Escape
said "$room_intro"
press Escape
said "$main_intro"
quit_game

echo "--- rooms and games of the built-in house"
shell_scratch
# A sound folder of the test's own in place of the shipped game's (a link into the game folder).
rm -f sounds/dunk_the_fruit
mkdir sounds/dunk_the_fruit
cp "$GAME_DIR/sounds/menu_select.opus" sounds/dunk_the_fruit/splash-big.opus
house_offline
rig_fake_xdg_open
make_game dunk_the_fruit
make_game flee_the_vault
make_game ring_toss
game_start
to_main_menu
press Return
said "$room_intro"
said porch

# The porch lacks only its testing game: no download item.
press Return
said "$list_intro" 20
said dunk_the_fruit
press Down
said "Back to room selection"
press Down
said dunk_the_fruit
not_said "$some_games"

# The game's menu: Play runs the minigame with no arguments and the menu comes back.
press Return
said "$game_intro"
said Play
press Return
said "$game_intro" 15
said Play
rig_assert_eq "dunk_the_fruit 0" "$(ran)" "minigames run"

# learn sounds lists the game's sound folder; Escape returns to the game's menu.
press Down
said "learn sounds"
press Return
said "Use your arrow keys to navigate the menu, and enter to play the sound. Pressing space while the sound is playing will stop it." 15
said "splash big"
press Escape
said "$game_intro"
said Play

# back, then Escape in the game's menu, both lead to the game list.
press Down Down
said back
press Return
said "$list_intro"
said dunk_the_fruit
press Return
said "$game_intro"
press Escape
said "$list_intro"
said dunk_the_fruit

# "Back to room selection" leads to the room menu.
press Down
said "Back to room selection"
press Return
said "$room_intro"
said porch

# The back yard has none of its games: the download item first, and it opens the store page.
press Down
said "back yard"
press Return
said "$list_intro" 20
said "$no_games"
press Down
said "Back to room selection"
press Up
said "$no_games"
press Return
said "$list_intro" 15
said "$no_games"
rig_assert_eq "https://store.3qx.example/gloam-manor" "$(cat xdg-open.args)" "store page opened"
press Escape
said "$room_intro"
said porch

# After a room with a download item, the celler has all its games: its second to last item is
# its game.
press Down Down
said celler
press Return
said "$list_intro" 20
said flee_the_vault
press Down
said "Back to room selection"
press Up
said flee_the_vault
press Return
said "$game_intro"
press Return
said "$game_intro" 15
said Play
press Escape
said "$list_intro"
press Escape
said "$room_intro"

# The living room misses one of its games: the download item comes before the back item.
press Up Up
said "living room"
press Return
said "$list_intro" 20
said ring_toss
press Down
said "$some_games"
press Down
said "Back to room selection"
press Return
said "$room_intro"
said porch

# The room menu's last item and Escape both lead to the main menu.
press Up
said "Back to main menu"
press Return
said "$main_intro"
said "Single game play"
press Return
said "$room_intro"
press Escape
said "$main_intro"
quit_game
rig_assert_eq "$(printf 'dunk_the_fruit 0\nflee_the_vault 0')" "$(ran)" "minigames run"
log_lacks "ERR: "
