#!/usr/bin/env bash
# The store page from a room's download item when the desktop cannot open it: the player hears
# that it failed and where the page is, finds the address on the clipboard, and goes on.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"

store=https://store.3qx.example/gloam-manor
no_games="You have no games from this room. You can download them by pressing enter here!"

game_folder menu_select.opus menu_move.opus
house_offline
# No browser: the opener fails the way xdg-open does without a desktop.
fake_xdg_open
cat >"$SCRATCH/bin/xdg-open" <<EOF2
#!/bin/sh
printf '%s\n' "\$*" >>"$SCRATCH/xdg-open.args"
echo "xdg-open: no method available for opening '\$1'" >&2
exit 3
EOF2
printf 'nothing yet' | xclip -selection clipboard

start_game
to_main_menu
forget_spoken; tap Return
wait_spoken_line "Select a room of the house"
forget_spoken; tap Down
wait_spoken_line "back yard"
forget_spoken; tap Return
wait_spoken_line "$no_games" 20
forget_spoken; tap Return
wait_spoken_line "The store page could not be opened. Its address is $store . The address is on the clipboard." 15
assert_eq "$store" "$(cat xdg-open.args)" "the opener was asked for the store page"
assert_eq "$store" "$(timeout 5 xclip -o -selection clipboard)" "the address on the clipboard"
# How to read on is said last, just before the message first looks at the keys.
wait_spoken_line "Use up and down arrows to navigate, or space to read the whole message. Press enter to continue."
tap Return
wait_spoken_line "Select a game from this room..."
forget_spoken; tap Escape
wait_spoken_line "Select a room of the house"
forget_spoken; tap Escape
wait_spoken_line "Select an option from the menu by pressing enter."
quit_game
log_lacks "ERR: "
