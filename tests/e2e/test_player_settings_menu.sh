#!/usr/bin/env bash
# The Settings menu by keys: the fresh main menu with its one new item, Left and Right on each
# setting and what the speech service then gets, the three menu options at work in every menu,
# Reset to defaults, and what is kept in settings.json.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"
game_folder
house_offline

# step KEY TEXT: KEY is answered with exactly TEXT.
step() {
  forget_spoken; tap "$1"
  wait_spoken_line "$2"
}
# said_with KEY=VALUE TEXT: the message TEXT reached the speech service with that parameter.
said_with() {
  local got
  got=$(voice_of "$2") || fail "no record of [$2] on the speech service"
  [[ " $got " == *" $1 "* ]] || fail "[$2] was said with [$got], not $1"
  echo "ok: [$2] said with $1"
}

start_game
to_main_menu
echo "--- the main menu of a fresh install: one new item before the last"
got=()
for ((i = 0; i < 6; i++)); do got+=("$(next_item)"); done
assert_eq "Linear play all games|Survival mode|Read instructions|Credits|Settings|exit" \
  "$(IFS='|'; echo "${got[*]}")" "the main menu's items after the first"
said_with rate=0.00 "exit"
step Up Settings
step Return "Music volume: 100 percent"
expect_spoken_lines "the Settings menu's first words" \
  "Settings. Left and right arrows change the highlighted setting; escape goes back." \
  "Music volume: 100 percent"

echo "--- Left and Right"
step Left "Music volume: 90 percent"
step Right "Music volume: 100 percent"
step Right "Music volume: 100 percent"
# A quick key in the menu shows in its item.
step Next "Music 90 percent."
step Down "Game sounds volume: 100 percent"
step Up "Music volume: 90 percent"
step Prior "Music 100 percent."
step Down "Game sounds volume: 100 percent"
step Left "Game sounds volume: 90 percent"
step Down "Speech volume: default"
forget_spoken; tap Left
wait_spoken_prefix "Speech volume: "
volume=$(spoken | tail -n 1 | sed 's/^Speech volume: //')
said_with "volume=$volume.00" "Speech volume: $volume"
step Down "Speech rate: default"
step Right "Speech rate: 10"
said_with rate=10.00 "Speech rate: 10"
step Down "Speech pitch: default"
step Right "Speech pitch: 10"
said_with pitch=10.00 "Speech pitch: 10"
step Down "Voice: default"
step Right "Voice: default"
step Right "Voice: second"
said_with voice=second "Voice: second"
step Down "Speech output: default"
# The service's one module by name, then back to its own choice; a voice belongs to its module.
step Right "Speech output: recorder"
step Left "Speech output: default"
said_with voice=default "Speech output: default"
step Up "Voice: default"
step Right "Voice: default"
step Right "Voice: second"
step Down "Speech output: default"

echo "--- the menu options"
step Down "Say menu positions: off"
step Right "Say menu positions: on"
step Down "Jump by first letter: off 9 of 17"
step Return "Jump by first letter: on"
step r "Remember menu places: off 10 of 17"
step r "Rhythm timing: not measured 11 of 17"
step Right "Rhythm timing: 10 milliseconds late"
step Left "Rhythm timing: on the beat"
step Left "Rhythm timing: 10 milliseconds early"
step r "Reset to defaults 16 of 17"
# From the end round to the first item that starts with the letter.
step s "Speech volume: $volume 3 of 17"
step s "Speech rate: 10 4 of 17"
step Up "Speech volume: $volume 3 of 17"
step End "Back 17 of 17"
step Up "Reset to defaults 16 of 17"
step Up "Check online for new games: on 15 of 17"
step Return "Check online for new games: off"
step Up "Large print colours: white on black 14 of 17"
step Right "Large print colours: black on white"
step Up "Large print size: 4 13 of 17"
step Right "Large print size: 5"
step Up "Large print: on 12 of 17"
step Return "Large print: off"
step Left "Large print: on"
step Up "Rhythm timing: 10 milliseconds early 11 of 17"
step Up "Remember menu places: off 10 of 17"
step Right "Remember menu places: on"
forget_spoken; tap Escape
wait_spoken_line "$main_intro"
# Remembered: the main menu opens on the item chosen last in it.
wait_spoken_line "Settings 6 of 7"
step s "Single game play 1 of 7"
step s "Survival mode 3 of 7"
step s "Settings 6 of 7"

echo "--- kept in settings.json"
file=$(settings_file)
for want in '"sounds": 90' '"speech_rate": 10' '"speech_pitch": 10' '"voice": "second"' \
  '"say_menu_positions": true' '"jump_by_first_letter": true' '"remember_menu_places": true' \
  '"rhythm_offset": -10' '"large_print": true' '"large_print_size": 5' \
  '"large_print_colours": "black on white"' '"check_online": false'; do
  grep -qF "$want" "$file" || fail "settings.json lacks $want: $(cat "$file")"
done
echo "ok: settings.json holds every change"

echo "--- Reset to defaults"
forget_spoken; tap Return
wait_spoken_line "Music volume: 100 percent 1 of 17"
step End "Back 17 of 17"
step Up "Reset to defaults 16 of 17"
forget_spoken; tap Return
wait_spoken_line "Settings reset to defaults."
wait_spoken_line "Music volume: 100 percent"
said_with rate=0.00 "Music volume: 100 percent"
said_with voice=default "Music volume: 100 percent"
forget_spoken; tap Escape
wait_spoken_line "$main_intro"
wait_spoken_line "Single game play"
for want in '"sounds": 100' '"say_menu_positions": false' '"large_print_size": 4' \
  '"large_print_colours": "white on black"' '"check_online": true'; do
  grep -qF "$want" "$file" || fail "settings.json lacks $want: $(cat "$file")"
done
grep -q speech_rate "$file" && fail "settings.json still sets the rate: $(cat "$file")"
grep -q rhythm_offset "$file" && fail "settings.json still holds a rhythm timing: $(cat "$file")"
echo "ok: settings.json back at the defaults"
quit_game
