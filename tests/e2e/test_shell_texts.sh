#!/usr/bin/env bash
# "Read instructions" and "Credits": the working directory's README and credits.txt read line by
# line (blank lines skipped, 3QX spelled out), a missing file named, and a file of blank lines.
set -euo pipefail
source "$SRC_DIR/tests/rig/lib.sh"
source "$SRC_DIR/tests/e2e/shell_lib.sh"

main_intro="Select an option from the menu by pressing enter."
help="Use up and down arrows to navigate, or space to read the whole message. Press enter to continue."
# The non-blank lines of a file as the reader speaks them.
lines_of() { grep -v '^$' "$1" | sed 's/3QX/3 Q X/g'; }

shell_scratch menu_select.opus menu_move.opus
house_offline
game_start
to_main_menu

echo "--- Read instructions"
press Down Down Down
said "Read instructions"
press Return
said "$help" 15
said "$(lines_of README | sed -n 1p)"
rig_spoken_clear
hold Down
said "$(lines_of README | sed -n 2p)"
rig_spoken_clear
hold Up
hold Up
said "$(lines_of README | tail -1)"
rig_spoken_clear
hold Return
said "$main_intro"
said "Single game play"

echo "--- Credits"
press Down Down Down Down
said Credits
press Return
said "$help" 15
said "$(lines_of credits.txt | sed -n 1p)"
rig_spoken_clear
hold Escape
said "$main_intro"

echo "--- a missing README"
rm README
press Down Down Down
said "Read instructions"
press Return
said "The file README is missing. Information unavailable." 15
rig_spoken_clear
hold Return
said "$main_intro"

echo "--- credits.txt holding only blank lines"
printf '\n\n  \n' | tr -d ' ' >credits.txt
press Down Down Down Down
said Credits
press Return
said "$help" 15
rig_spoken_clear
hold space
hold Down
hold Return
said "$main_intro"
said "Single game play"
rig_assert_eq "$main_intro|Single game play" "$(paste -sd'|' "$RIG_SPOKEN")" \
  "an empty message speaks nothing more"
quit_game
log_lacks "ERR: "
