#!/usr/bin/env bash
# A gourd rolling over the grass: a low rumble thumping with each turn of its ribs. Runs on into
# its own start; the game plays one per gourd, positioned in its lane.
# check: duration=0.9..1.1 peak=-20..-1 loud=-21..-15 channels=1 loop=yes
source "$(dirname "${BASH_SOURCE[0]}")/../lib/soundlib.sh"
sl_begin "$@"

readonly LENGTH=1 FADE=0.2

# Rumble: brown noise, low and band-limited; the part made beyond the end is faded into the
# start, so it runs on without a seam.
sl_loop_noise rumble_flat.wav $LENGTH $FADE brown 8101 0.6 50-700
# Four ribs a turn, one turn a loop: thumps whose envelope has the loop's period.
sl_shape rumble.wav rumble_flat.wav "0.35+0.65*pow(abs(sin(PI*t*4)),6)"
# The hollow body of the gourd under the thumps, a whole number of cycles in the loop.
sl_eval body_tone.wav $LENGTH "0.3*pow(abs(sin(PI*t*4)),6)*sin(2*PI*90*t)"
sl_level rumble.wav rumble_l.wav -22
sl_level body_tone.wav body_l.wav -26
sl_mix mix.wav rumble_l.wav@0 body_l.wav@0
sl_finish mix.wav -18
