#!/usr/bin/env bash
# The large-print view around games, read back by OCR: a game's name and its spoken lines as
# captions, a script's own status line, the engine's text screen, the player's choices from an
# older game's damaged file and from settings.json, and a game without a usable font, whose
# window stays black and whose log says why once, while it speaks as ever.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"

# The main menu's items: Single game play ... Credits, Settings, exit.
main_items=7

instructions="Gourd dash. Gourds roll down three lanes toward you, faster and faster. Listen for the one coming down your lane and step aside with the left and right arrows. Survive 5 seconds; three hits and you are out. F1 repeats this, escape leaves. Press enter to start."

echo "--- a minigame's spoken line as a caption, under the game's name"
game_setup gourd_dash
export GLOAM_MANOR_SEED=5 GLOAM_MANOR_ROUND_SECONDS=5
start_game
to_main_menu
to_game_menu 2 "back yard" gourd_dash
text=$(wait_window_line '^Play$')
grep -Fxq "gourd dash" <<<"$text" || fail "the game's menu is not titled with the game: $text"
forget_spoken; tap Return
wait_spoken_line "$instructions"
text=$(wait_window_line '^Gourd dash\. Gourds roll down')
grep -Fxq "gourd dash" <<<"$text" || fail "the game is not titled with its name: $text"
grep -Fq "1 of" <<<"$text" && fail "a menu's place is still shown while the game runs: $text"
forget_spoken; tap Escape
wait_spoken_line "$game_intro" 15
wait_window_line '^Play$' >/dev/null
forget_spoken; tap Escape
wait_spoken_line "Select a game from this room..."
text=$(wait_window_line '^back yard$')
forget_spoken; tap Escape
wait_spoken_line "Select a room of the house"
forget_spoken; tap Escape
wait_spoken_line "Select an option from the menu by pressing enter."
quit_game

echo "--- a script's own status line"
start_script "$SCRIPTS/large_print_status.lua"
wait_spoken_line "Pumpkins left"
text=$(wait_window_line '^Score 7 of 9$')
grep -Fxq "Status test" <<<"$text" || fail "no title over the status line: $text"
grep -Fxq "Pumpkins left" <<<"$text" || fail "no caption under the status line: $text"
forget_spoken; tap c
wait_spoken_line "Cleared"
text=$(wait_window_line "^Cleared$")
grep -Fq "Score" <<<"$text" && fail "the status line was not cleared: $text"
tap Escape
expect_exit 0 15 "the status script"

echo "--- the engine's text screen: the current line large, with its place"
cat >instructions.lua <<'LUA'
tqx.game_window("Text screen", true)
tqx.instructions()
LUA
lines=$(wc -l <"$GAME_DIR/manual.txt")
start_script instructions.lua
wait_spoken_line "Gloam Manor manual."
text=$(wait_window_line "^1 of $lines\$")
# Large, the line wraps: "Gloam Manor" over "manual.".
grep -Fxq "manual." <<<"$text" || fail "the first line is not shown: $text"
forget_spoken; tap Down
wait_spoken_prefix "Use the up and down arrows"
text=$(wait_window_line "^2 of $lines\$")
grep -Eq "^Use the up and down" <<<"$text" || fail "the second line is not shown: $text"
tap Return
expect_exit 0 15 "the text screen"

echo "--- choices kept by an older game, even damaged: what it garbled is the default"
choices="$(dirname "$(house_file)")/large_print.txt"
{
  printf 'size 99\ncolours purple\n\001\377\376garbage\n'
  head -c 3000 /dev/urandom | tr -d '\n'
  printf '\nview off\n'
} >"$choices"
start_game
to_main_menu
sleep 0.3
window_dark || fail "the view is not off as the old file says"
grep -Fq '"large_print": false' "$(settings_file)" ||
  fail "the old choices did not move to settings.json: $(cat "$(settings_file)" 2>&1)"
forget_spoken; tap ctrl+0
wait_spoken_line "Large print on."
wait_window_line "^1 of $main_items\$" >/dev/null
forget_spoken; tap ctrl+equal
wait_spoken_line "Large print size 5."
for want in '"large_print": true' '"large_print_size": 5' '"large_print_colours": "white on black"'; do
  grep -Fq "$want" "$(settings_file)" || fail "settings.json lacks $want: $(cat "$(settings_file)")"
done
quit_game

echo "--- once settings.json holds the choices, the old file is not read again"
printf 'view off\n' >"$choices"
start_game
to_main_menu
wait_window_line "^1 of $main_items\$" >/dev/null
quit_game

echo "--- large-print values in settings.json the game cannot use: their defaults, one log line"
rm -f errors.log
printf '{"large_print": "off", "large_print_size": 9, "large_print_colours": "purple"}' \
  >"$(settings_file)"
start_game
to_main_menu
wait_window_line "^1 of $main_items\$" >/dev/null
log_has "Settings file has values the game cannot use; their defaults are used: large_print, large_print_size, large_print_colours."
assert_eq 1 "$(grep -c 'Settings file' errors.log)" "lines about the settings file in the log"
quit_game

echo "--- no usable font: a black window, one line in the log, speech as ever"
rm -f errors.log
GLOAM_MANOR_FONT=$SCRATCH/no-such-font.ttf start_game
to_main_menu
forget_spoken; tap Down
wait_spoken_line "Linear play all games"
sleep 0.3
window_dark || fail "the window is not black without a font"
log_has "Large print is off: the font $SCRATCH/no-such-font.ttf cannot be read."
assert_eq 1 "$(grep -c 'Large print' errors.log)" "lines about large print in the log"
forget_spoken; tap ctrl+0
if spoken_prefix_within "Large print" 1; then fail "a view key answered without a view"; fi
window_dark || fail "the window did not stay black without a font"
quit_game
