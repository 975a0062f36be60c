#!/usr/bin/env bash
# The store page from a room's download item when the desktop cannot open it: the player hears
# that it failed and where the page is, finds the address on the clipboard, and goes on.
set -euo pipefail
source "$SRC_DIR/tests/rig/lib.sh"
source "$SRC_DIR/tests/e2e/shell_lib.sh"

store=https://store.3qx.example/gloam-manor
no_games="You have no games from this room. You can download them by pressing enter here!"

shell_scratch menu_select.opus menu_move.opus
house_offline
# No browser: the opener fails the way xdg-open does without a desktop.
rig_fake_xdg_open
cat >"$SCRATCH/bin/xdg-open" <<EOF2
#!/bin/sh
printf '%s\n' "\$*" >>"$SCRATCH/xdg-open.args"
echo "xdg-open: no method available for opening '\$1'" >&2
exit 3
EOF2
printf 'nothing yet' | xclip -selection clipboard

game_start
to_main_menu
press Return
said "Select a room of the house"
press Down
said "back yard"
press Return
said "$no_games" 20
press Return
said "The store page could not be opened. Its address is $store . The address is on the clipboard." 15
rig_assert_eq "$store" "$(cat xdg-open.args)" "the opener was asked for the store page"
rig_assert_eq "$store" "$(timeout 5 xclip -o -selection clipboard)" "the address on the clipboard"
sleep 0.3
hold Return
said "Select a game from this room..."
press Escape
said "Select a room of the house"
press Escape
said "Select an option from the menu by pressing enter."
quit_game
log_lacks "ERR: "
