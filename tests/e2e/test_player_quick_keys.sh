#!/usr/bin/env bash
# The player's quick keys in the main menu: each one's spoken answer; music and game sounds each
# at their own level on the sink, the other untouched; the speech rate as the speech service got
# it; the last words again and further back; the levels saved for the next start.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"
game_folder
house_offline
# A steady low tone for the music and a high one for the move cue, each measured in its own band.
rm sounds/menu_music.opus sounds/menu_move.opus
opus_tone sounds/menu_music.opus 40 300
opus_tone sounds/menu_move.opus 0.5 3000

# levels NAME: a move in the menu, recorded; prints the music's RMS level and the cue's peak.
levels() {
  record_start "$1.wav"
  forget_spoken; tap Down
  sleep 0.9
  record_stop
  printf '%s %s\n' "$(band_level "$1.wav" 200 400)" "$(band_level "$1.wav" 2500 3500 Pk)"
}
# quieter BY BEFORE AFTER WHAT: AFTER is BY dB below BEFORE, within 0.6 dB.
quieter() {
  assert_between "$(awk -v b="$1" 'BEGIN { print b - 0.6 }')" \
    "$(awk -v b="$1" 'BEGIN { print b + 0.6 }')" \
    "$(awk -v x="$2" -v y="$3" 'BEGIN { print x - y }')" "$4 (dB quieter)"
}
# 80 percent of a level is 20 log10(0.8) = 1.94 dB below it.
two_steps=1.94

start_game
to_main_menu
read -r music0 cue0 < <(levels full)
assert_between -40 0 "$music0" "music at the designed level (dBFS)"
assert_between -40 0 "$cue0" "move cue at the designed level (dBFS peak)"

echo "--- music quieter by two steps: the music alone is quieter"
forget_spoken; tap Next
wait_spoken_line "Music 90 percent."
forget_spoken; tap Next
wait_spoken_line "Music 80 percent."
read -r music1 cue1 < <(levels music80)
quieter "$two_steps" "$music0" "$music1" "music after two steps down"
quieter 0 "$cue0" "$cue1" "move cue after the music went down"

echo "--- game sounds quieter by two steps: the cue alone is quieter"
forget_spoken; tap F3
wait_spoken_line "Game sounds 90 percent."
forget_spoken; tap F3
wait_spoken_line "Game sounds 80 percent."
read -r music2 cue2 < <(levels sounds80)
quieter 0 "$music1" "$music2" "music after the game sounds went down"
quieter "$two_steps" "$cue1" "$cue2" "move cue after two steps down"

echo "--- back up to the designed levels, and no further"
forget_spoken; tap Prior Prior
wait_spoken_line "Music 100 percent."
forget_spoken; tap Prior
wait_spoken_line "Music at its loudest."
forget_spoken; tap F4 F4
wait_spoken_line "Game sounds 100 percent."
forget_spoken; tap F4
wait_spoken_line "Game sounds at their loudest."
read -r music3 cue3 < <(levels full_again)
quieter 0 "$music0" "$music3" "music back at 100 percent"
quieter 0 "$cue0" "$cue3" "move cue back at 100 percent"

echo "--- speech faster and slower, on the speech service"
forget_spoken; tap F6
wait_spoken_line "Speech rate 10."
forget_spoken; tap F6
wait_spoken_line "Speech rate 20."
assert_eq "rate=20.00" "$(voice_of "Speech rate 20." | cut -d' ' -f1)" "the answer's own rate"
forget_spoken; tap Down
item=$(tail -n 1 < <(wait_spoken_count 1 >/dev/null; spoken))
assert_eq "rate=20.00" "$(voice_of "$item" | cut -d' ' -f1)" "the next menu item's rate"
forget_spoken; tap F5
wait_spoken_line "Speech rate 10."

echo "--- the last words again, and further back, one per press"
# The answers of the quick keys are not kept: F2 says the last item the menu said.
forget_spoken; tap F2
wait_spoken_line "$item"
forget_spoken; tap shift+F2
wait_spoken_count 1
before_item=$(spoken)
[[ $before_item != "$item" && -n $before_item ]] || fail "Shift+F2 said [$before_item]"
echo "ok: one back: $before_item"
forget_spoken; tap F2
wait_spoken_line "$item"

echo "--- kept in the player's data folder"
grep -q '"music": 100' "$(settings_file)" || fail "settings.json: $(cat "$(settings_file)")"
grep -q '"speech_rate": 10' "$(settings_file)" || fail "settings.json: $(cat "$(settings_file)")"
echo "ok: settings.json holds the levels and the rate"
quit_game
