#!/usr/bin/env bash
# "Read instructions" and "Credits": the working directory's README and credits.txt read line by
# line (blank lines skipped, 3QX spelled out), a missing file named, and a file of blank lines.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"

main_intro="Select an option from the menu by pressing enter."
help="Use up and down arrows to navigate, or space to read the whole message. Press enter to continue."
# The non-blank lines of a file as the reader speaks them.
lines_of() { grep -v '^$' "$1" | sed 's/3QX/3 Q X/g'; }

game_folder menu_select.opus menu_move.opus
house_offline
start_game
to_main_menu

echo "--- Read instructions"
forget_spoken; tap Down Down Down
wait_spoken_line "Read instructions"
forget_spoken; tap Return
wait_spoken_line "$help" 15
wait_spoken_line "$(lines_of README | sed -n 1p)"
forget_spoken
tap Down
wait_spoken_line "$(lines_of README | sed -n 2p)"
forget_spoken
tap Up
tap Up
wait_spoken_line "$(lines_of README | tail -1)"
forget_spoken
tap Return
wait_spoken_line "$main_intro"
wait_spoken_line "Single game play"

echo "--- Credits"
forget_spoken; tap Down Down Down Down
wait_spoken_line Credits
forget_spoken; tap Return
# The reader told all its keys once this session already.
wait_spoken_line "$reader_short_help" 15
wait_spoken_line "$(lines_of credits.txt | sed -n 1p)"
forget_spoken
tap Escape
wait_spoken_line "$main_intro"

echo "--- a missing README"
rm README
forget_spoken; tap Down Down Down
wait_spoken_line "Read instructions"
forget_spoken; tap Return
wait_spoken_line "The file README is missing. Information unavailable." 15
forget_spoken
tap Return
wait_spoken_line "$main_intro"

echo "--- credits.txt holding only blank lines"
printf '\n\n  \n' | tr -d ' ' >credits.txt
forget_spoken; tap Down Down Down Down
wait_spoken_line Credits
forget_spoken; tap Return
wait_spoken_line "$reader_short_help" 15
forget_spoken
tap space
tap Down
tap Return
wait_spoken_line "$main_intro"
wait_spoken_line "Single game play"
assert_eq "$main_intro|Single game play" "$(paste -sd'|' "$RIG_SPOKEN")" \
  "an empty message speaks nothing more"
quit_game
log_lacks "ERR: "
