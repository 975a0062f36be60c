#!/usr/bin/env bash
# The logo: Enter, Escape and Space skip it and stop its sound at once, other keys do not, and
# without a key the main menu comes after 23 seconds, the logo heard all that time. Escape in the
# main menu ends the game.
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
  sleep 1 # of the logo, to measure
  # "a" is no skip key: the logo goes on.
  tap a
  sleep 0.5 # a grace period in which a skip would show
  not_spoken_line "Single game play"
  t_key=$(since "$t_rec")
  tap "$key"
  wait_spoken_line "Select an option from the menu by pressing enter." 5
  wait_spoken_line "Single game play" 5
  sleep 1 # more of the silence after the key, to measure
  record_stop
  sox logo.wav before.wav trim 0.1 0.8
  sox logo.wav after.wav trim "$(awk -v t="$t_key" 'BEGIN { print t + 0.5 }')"
  before=$(sound_level before.wav)
  after=$(sound_level after.wav)
  assert_between -60 0 "$before" "logo level before $key (dB)"
  assert_between -200 -80 "$after" "level from 0.4 s after $key (dB)"
  quit_game
done

# silences FILE SECONDS: the silent stretches (below -60 dBFS for 0.3 s or more) in the first
# SECONDS of FILE, one "START END" a line; one still open at SECONDS ends there.
silences() {
  ffmpeg -nostdin -hide_banner -nostats -i "$1" -t "$2" \
    -af silencedetect=noise=-60dB:duration=0.3 -f null - 2>&1 | awk -v total="$2" '
    /silence_start:/ { start = $NF + 0; open = 1 }
    /silence_end:/ { split($0, a, "silence_end: "); printf "%.2f %.2f\n", start, a[2] + 0; open = 0 }
    END { if (open) printf "%.2f %.2f\n", start, total }'
}

echo "--- no key: the logo times out, and is heard until the main menu speaks"
record_start start.wav
t_rec=$(now)
start_game
logo_running
t0=$(house_saved_at)
wait_spoken_line "Select an option from the menu by pressing enter." 45
waited=$(since "$t0")
t_menu=$(since "$t_rec")
record_stop
# The limit is 23 one-second ticks of a timer made just after the house is saved.
assert_between 22.9 35 "$waited" "seconds until the main menu"
wait_spoken_line "Single game play"
quit_game
silences start.wav "$t_menu" | sed 's/^/silent from, to (s): /'
first_sound=$(silences start.wav "$t_menu" | awk '$1 == 0 { print $2; found = 1 } END { if (!found) print 0 }')
longest=$(silences start.wav "$t_menu" | awk '$1 > 0 && $2 - $1 > m { m = $2 - $1 } END { printf "%.2f", m + 0 }')
assert_between 0 5 "$first_sound" "seconds from the start to the first sound"
assert_between 0 3 "$longest" "longest silence (s) between the first sound and the main menu"
