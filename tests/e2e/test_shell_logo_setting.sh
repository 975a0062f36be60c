#!/usr/bin/env bash
# The logo at start, as the player sets it: the very first start says how to skip it before its
# sound begins (the speech paced like a voice, recorded only when said whole, the sink silent
# until then); later starts play it without a word; with "Play the logo at start" off the game
# opens on the main menu at once, kept across starts.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"
source "$SRC_DIR/tests/e2e/slow_speech.sh"

hint="Press space to skip the logo."
# Only the logo can sound here (no music, no cues).
game_folder 3qx_logo.opus
house_offline
slow_speech 0.058
settings=$(settings_file)

echo "--- the first start: the hint, then the logo"
record_start first.wav
t_rec=$(now)
start_game
wait_spoken_line "$hint" 20
t_hint=$(since "$t_rec")
wait_heard 10 >/dev/null
sleep 0.5
record_stop
# Up to a moment before the hint was recorded as said whole, nothing sounded.
sox first.wav hint.wav trim 0 "$(awk -v t="$t_hint" 'BEGIN { print t - 0.3 }')"
assert_between -200 -80 "$(sound_level hint.wav)" "level while the hint was said (dB)"
to_main_menu
quit_game

echo "--- the second start: the logo without a word"
forget_spoken
start_game
logo_running
sleep 1
not_spoken_line "$hint"
to_main_menu
not_spoken_line "$hint"

echo "--- the setting off: the main menu at once, kept for the next start"
forget_spoken; tap End Up
wait_spoken_line Settings
forget_spoken; tap Return
wait_spoken_line "Music volume: 100 percent"
forget_spoken; tap End Up Up Up Up Up Up Up Up
wait_spoken_line "Play the logo at start: on"
forget_spoken; tap Right
wait_spoken_line "Play the logo at start: off"
grep -Fq '"play_logo": false' "$settings" || fail "the setting is not kept: $(cat "$settings")"
forget_spoken; tap Escape
wait_spoken_line "$main_intro"
quit_game
record_start off.wav
start_game
# No key: with the logo the menu would come 23 s later.
wait_spoken_line "$main_intro" 15
record_stop
assert_between -200 -80 "$(sound_level off.wav)" "level before the main menu, logo off (dB)"
quit_game
