#!/usr/bin/env bash
# The logo: Enter, Escape and Space skip it and stop its sound at once, other keys do not, and
# without a key the main menu comes after 23 seconds. Escape in the main menu ends the game.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"

# Only the logo can sound here (no music, no cues), so the recording shows when it stops.
game_folder 3qx_logo.opus
house_offline

for key in Return Escape space; do
  echo "--- skipping the logo with $key"
  start_game
  logo_running
  record_start logo.wav
  t_rec=$(now)
  sleep 1
  # "a" is no skip key: the logo goes on.
  tap a
  sleep 0.5
  not_spoken_line "Single game play"
  t_key=$(since "$t_rec")
  tap "$key"
  wait_spoken_line "Select an option from the menu by pressing enter." 5
  wait_spoken_line "Single game play" 5
  sleep 1
  record_stop
  sox logo.wav before.wav trim 0.1 0.8
  sox logo.wav after.wav trim "$(awk -v t="$t_key" 'BEGIN { print t + 0.5 }')"
  before=$(sound_level before.wav)
  after=$(sound_level after.wav)
  assert_between -60 0 "$before" "logo level before $key (dB)"
  assert_between -200 -80 "$after" "level from 0.4 s after $key (dB)"
  quit_game
done

echo "--- no key: the logo times out"
start_game
logo_running
t0=$(house_saved_at)
wait_spoken_line "Select an option from the menu by pressing enter." 45
waited=$(since "$t0")
# The limit is 23 one-second ticks of a timer made just after the house is saved.
assert_between 22.9 35 "$waited" "seconds until the main menu"
wait_spoken_line "Single game play"
quit_game
