#!/usr/bin/env bash
# The game's window getting the keyboard's focus back: the player hears where they are (the
# screen and the highlighted item), once; a focus the window never lost says nothing.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"

game_folder
house_offline
start_game
to_main_menu
forget_spoken; tap Down
wait_spoken_line "Linear play all games"

root=$(xwininfo -root | awk '/Window id:/ { print $4 }')
echo "--- focus away and back"
forget_spoken
xdotool windowfocus --sync "$root"
sleep 1
xdotool windowfocus --sync "$PROGRAM_WINDOW"
wait_spoken_line "Gloam Manor. Linear play all games, 2 of 7"
sleep 0.5
expect_spoken_lines "said once" "Gloam Manor. Linear play all games, 2 of 7"

echo "--- focus given again to the focused window: nothing"
forget_spoken
xdotool windowfocus --sync "$PROGRAM_WINDOW"
sleep 0.5
assert_eq "" "$(spoken)" "nothing said"
forget_spoken; tap Down
wait_spoken_line "Survival mode"
