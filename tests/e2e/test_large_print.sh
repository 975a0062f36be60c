#!/usr/bin/env bash
# The large-print view of the game window, read back by OCR: the main menu's highlighted item and
# its place after moves, the view at two window sizes and after the size keys, the colour key, the
# off key leaving the window black while speech goes on, a text screen's current line, the
# player's choices kept for the next start, and the colours changed in the Settings menu.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"

# The main menu's items: Single game play ... Credits, Settings, exit.
main_items=7

main_intro="Select an option from the menu by pressing enter."
game_folder menu_select.opus menu_move.opus
settings=$(settings_file)
house_offline
start_game
to_main_menu

echo "--- the highlighted item, large, with its place beneath, under the screen's title"
forget_spoken; tap Down Down
wait_spoken_line "Survival mode"
text=$(wait_window_line '^Survival mode$')
grep -Fxq "3 of $main_items" <<<"$text" || fail "no place 3 of $main_items under the item: $text"
grep -Fxq "Gloam Manor" <<<"$text" || fail "no title: $text"
forget_spoken; tap Up
wait_spoken_line "Linear play all games"
text=$(wait_window_line '^Linear play all')
grep -Fxq "2 of $main_items" <<<"$text" || fail "no place 2 of $main_items under the item: $text"

echo "--- a larger window, larger print"
forget_spoken; tap Down
wait_spoken_line "Survival mode"
wait_window_line '^Survival mode$' >/dev/null
small=$(word_height Survival)
title_small=$(word_height Gloam)
xdotool windowsize "$PROGRAM_WINDOW" 1000 750
# The window's content is redrawn at its new size a moment after the resize: until then a shot
# shows the old picture in the larger window. The resize reaches the program before a key pressed
# after it, so the item that key brings, once shown, was drawn at the new size.
forget_spoken; tap Up
wait_spoken_line "Linear play all games"
wait_window_line '^Linear play all' >/dev/null
forget_spoken; tap Down
wait_spoken_line "Survival mode"
wait_window_line '^Survival mode$' >/dev/null
large=$(word_height Survival)
echo "item at 640x480: $small px; at 1000x750: ${large:-none} px"
[[ -n $large ]] && ((large > small * 5 / 4)) ||
  fail "the item did not grow with the window: $small px, then ${large:-none}"

echo "--- the size keys"
# item_now SAID: after the key's answer SAID, the item's height in the window. The answer's
# caption is drawn in the same picture as the new size: once it shows, the item is at that size.
item_now() {
  wait_spoken_line "$1" >&2
  wait_window_line "^${1//./\\.}\$" >/dev/null
  word_height Survival
}
forget_spoken; tap ctrl+minus
size3=$(item_now "Large print size 3.")
forget_spoken; tap ctrl+minus
size2=$(item_now "Large print size 2.")
forget_spoken; tap ctrl+equal ctrl+equal
size4=$(item_now "Large print size 4.")
forget_spoken; tap ctrl+KP_Add
size5=$(item_now "Large print size 5.")
echo "item at sizes 2, 3, 4, 5: $size2, $size3, $size4, $size5 px"
((size2 < size3 && size3 < size4 && size4 <= size5)) || fail "the sizes do not grow in order"
((size4 >= large - 2 && size4 <= large + 2)) || fail "size 4 is not the size it started at"
grep -Fq '"large_print_size": 5' "$settings" || fail "the size is not kept: $(cat "$settings")"
not_spoken_line "Single game play"
not_spoken_line "Linear play all games"
xdotool windowsize "$PROGRAM_WINDOW" 640 480

echo "--- the colours: black on white, then yellow on black, then back"
forget_spoken; tap ctrl+9
wait_spoken_line "Large print, black on white."
wait_window_line '^Survival mode$' >/dev/null
mean=$(convert "$(window_png_file)" -format '%[fx:mean]' info:)
awk -v m="$mean" 'BEGIN { exit !(m > 0.7) }' || fail "not black on white: mean $mean"
forget_spoken; tap ctrl+9
wait_spoken_line "Large print, yellow on black."
wait_window_line '^Survival mode$' >/dev/null
blue=$(convert "$(window_png_file)" -channel B -separate -format '%[fx:maxima]' info:)
red=$(convert "$(window_png_file)" -channel R -separate -format '%[fx:maxima]' info:)
[[ $blue == 0 && $red == 1 ]] || fail "not yellow on black: red up to $red, blue up to $blue"
forget_spoken; tap ctrl+9
wait_spoken_line "Large print, white on black."

echo "--- off: the window goes black and the menu speaks on"
forget_spoken; tap ctrl+0
wait_spoken_line "Large print off."
sleep 0.3
window_dark || fail "the window is not black with the view off"
forget_spoken; tap Down
wait_spoken_line "Read instructions"
sleep 0.3
window_dark || fail "the window did not stay black with the view off"
grep -Fq '"large_print": false' "$settings" || fail "off is not kept: $(cat "$settings")"
forget_spoken; tap ctrl+0
wait_spoken_line "Large print on."
wait_window_line '^Read instructions$' >/dev/null

echo "--- a text screen: the current line large, with its place"
first=$(grep -v '^$' README | sed -n 1p)
lines=$(grep -c . README)
forget_spoken; tap Return
wait_spoken_line "$(sed 's/3QX/3 Q X/g' <<<"$first")" 15
text=$(wait_window_line "^1 of $lines\$")
grep -Fq "Welcome to Gloam Manor" <<<"$text" || fail "the text screen's line is not shown: $text"
forget_spoken; tap Down
wait_spoken_prefix "Everything in the game"
wait_window_line "^2 of $lines\$" >/dev/null
forget_spoken; tap Return
wait_spoken_line "$main_intro"
quit_game

echo "--- the next start keeps the player's size"
start_game
to_main_menu
wait_window_line "^1 of $main_items\$" >/dev/null
title_kept=$(word_height Gloam)
echo "the title at size 4: $title_small px; after a new start at size 5: $title_kept px"
((title_kept > title_small)) || fail "the size was not kept across starts"

echo "--- the Settings menu changes the colours, shown at once"
forget_spoken; tap End Up
wait_spoken_line "Settings"
forget_spoken; tap Return
wait_spoken_line "Music volume: 100 percent"
forget_spoken; tap End Up Up Up
wait_spoken_line "Large print colours: white on black"
forget_spoken; tap Right
wait_spoken_line "Large print colours: black on white"
wait_window_line '^Large print colours' >/dev/null
mean=$(convert "$(window_png_file)" -format '%[fx:mean]' info:)
awk -v m="$mean" 'BEGIN { exit !(m > 0.7) }' || fail "the menu's colours not shown: mean $mean"
grep -Fq '"large_print_colours": "black on white"' "$settings" ||
  fail "the menu's colours are not kept: $(cat "$settings")"
forget_spoken; tap Escape
wait_spoken_line "$main_intro"
quit_game
