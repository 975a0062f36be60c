#!/usr/bin/env bash
# The player's settings across starts: the logo at the saved music level and the first words at
# the saved rate; damaged and hostile settings files start the game at its defaults for what
# they cannot give, with one line in the log.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"
game_folder
house_offline
# A steady logo, to be measured.
rm sounds/3qx_logo.opus
opus_tone sounds/3qx_logo.opus 20 300

# logo_level NAME: starts the game; level = the logo's level over half a second; then on to
# the main menu.
logo_level() {
  start_game
  logo_running
  record_start "$1.wav"
  sleep 0.5
  record_stop
  level=$(band_level "$1.wav" 200 400)
  to_main_menu
}

echo "--- a fresh start: designed levels, the service's own rate"
logo_level fresh
level0=$level
assert_between -40 0 "$level0" "logo at the designed level (dBFS)"
assert_eq "rate=0.00" "$(voice_of "$main_intro" | cut -d' ' -f1)" "first words' rate, fresh"
[[ ! -e $(settings_file) ]] || fail "a fresh start wrote settings.json"
echo "ok: nothing written until the player changes something"
forget_spoken; tap Next Next
wait_spoken_line "Music 80 percent."
forget_spoken; tap F6 F6 F6
wait_spoken_line "Speech rate 30."
quit_game

echo "--- the next start: the logo 2 steps quieter, the first words at the saved rate"
logo_level kept
level1=$level
assert_between 1.34 2.54 "$(awk -v a="$level0" -v b="$level1" 'BEGIN { print a - b }')" \
  "logo at 80 percent (dB quieter)"
assert_eq "rate=30.00" "$(voice_of "$main_intro" | cut -d' ' -f1)" "first words' rate, kept"
log_lacks "Settings file"
quit_game

echo "--- damaged and hostile files"
# case NAME: the file is written by the caller; the game starts, logs one line and runs at the
# defaults (rate from the file's one good value where WANT_RATE says so).
damaged() {
  local name=$1 want_rate=$2 want_log=$3 lines
  echo "-- $name"
  start_game
  to_main_menu
  assert_eq "rate=$want_rate" "$(voice_of "$main_intro" | cut -d' ' -f1)" "$name: first words' rate"
  lines=$(grep -o "Settings file" errors.log | wc -l)
  assert_eq 1 "$lines" "$name: lines about the settings file in the log"
  log_has "$want_log"
  quit_game
}
printf 'music = 80\n' >"$(settings_file)"
damaged "not JSON" 0.00 "Settings file is damaged"
: >"$(settings_file)"
damaged "empty" 0.00 "Settings file is empty; the defaults are used."
head -c 10485760 /dev/zero | tr '\0' ' ' >"$(settings_file)"
damaged "10 MB" 0.00 "Settings file is too large; the defaults are used."
{ printf '{"speech_rate": 30, "x": '; head -c 20000 /dev/zero | tr '\0' '['; } >"$(settings_file)"
damaged "deep nesting" 0.00 "Settings file is damaged (nested too deeply)"
printf '{"version": 7, "speech_rate": 30}' >"$(settings_file)"
damaged "unknown version" 0.00 "Settings file is of an unknown version; the defaults are used."
printf '{"music": "loud", "sounds": 500, "voice": [1], "speech_rate": 30}' >"$(settings_file)"
damaged "wrong types and out of range" 30.00 \
  "Settings file has values the game cannot use; their defaults are used: music, sounds, voice."
