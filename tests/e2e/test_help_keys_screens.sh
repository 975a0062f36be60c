#!/usr/bin/env bash
# F1 tells each kind of screen's own keys: Settings names Left and Right; the instructions reader
# answers F1 and H with all its keys, Home and End with the first and the last line; and the first
# result after the instructions were read still tells the copy keys, and an arrow pressed as it
# opens does not move it.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"

menu_keys="Up and down arrows, or I and K, move through the menu. Home and End go to the first and the last item. Enter chooses. Escape or Q leaves."
settings_keys="In Settings, left and right arrows change the highlighted setting."
reader_keys="Up and down arrows read the previous and the next line, Home and End the first and the last; space reads the whole message. The letter u copies a web address on the line. Enter or escape goes on. $quick_keys_help"

game_setup dunk_the_fruit
export GLOAM_MANOR_SEED=11 GLOAM_MANOR_ROUND_SECONDS=3
start_game
to_main_menu

echo "--- F1 in Settings"
forget_spoken; tap End Up
wait_spoken_line "Settings"
forget_spoken; tap Return
wait_spoken_line "Music volume: 100 percent"
forget_spoken; tap F1
wait_spoken_line "$menu_keys $settings_keys $quick_keys_help"
forget_spoken; tap Escape
wait_spoken_line "$main_intro"
wait_spoken_line "Single game play"

echo "--- the instructions reader: End, Home, F1 and H"
# A line as the reader says it: the maker's name spelled out.
said() { sed 's/3QX/3 Q X/g' <<<"$1" | cut -c1-30; }
first=$(said "$(grep -v '^$' README | sed -n 1p)")
last=$(said "$(grep -v '^$' README | tail -n 1)")
forget_spoken; tap Down Down Down
wait_spoken_line "Read instructions"
forget_spoken; tap Return
wait_spoken_prefix "$first" 15
forget_spoken; tap End
wait_spoken_prefix "$last"
forget_spoken; tap Home
wait_spoken_prefix "$first"
forget_spoken; tap F1
wait_spoken_line "$reader_keys"
forget_spoken; tap h
wait_spoken_line "$reader_keys"
forget_spoken; tap Return
wait_spoken_line "$main_intro" 15

echo "--- the first result after the instructions: the copy keys"
to_game_menu 1 porch dunk_the_fruit
forget_spoken; tap Return
wait_spoken_prefix "Dunk the fruit. " 10
forget_spoken; tap Return
wait_spoken_line "$reader_copy_help" 15
echo "ok: the first result told the copy keys"
echo "--- an arrow the moment the result is heard does not move the reader; a moment later it does"
forget_spoken; tap Down
sleep 0.3
assert_eq "" "$(spoken)" "nothing said for Down in the result's first half second"
sleep 0.5
forget_spoken; tap Down
wait_spoken_count 1 3
close_result
wait_spoken_line "$game_intro" 10
