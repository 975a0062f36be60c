#!/usr/bin/env bash
# The fruit bobbing in the tub: water lapping against it and the hollow knock of the fruit on
# the surface twice a loop. Runs on into its own start; the game plays it on a line of water.
# check: duration=1.9..2.1 peak=-20..-1 loud=-23..-17 channels=1 loop=yes
source "$(dirname "${BASH_SOURCE[0]}")/../lib/soundlib.sh"
sl_begin "$@"

readonly LENGTH=2 FADE=0.25

# Lapping water: brown noise in the band of small waves. The part made beyond the end is faded
# into the start, so the noise runs on without a seam.
sl_loop_noise water_flat.wav $LENGTH $FADE brown 4211 0.6 180-1400
# Waves swell twice a second: an envelope with the loop's period keeps the seam clean.
sl_shape water.wav water_flat.wav "0.55+0.45*sin(2*PI*t*2)"

# The fruit knocking on the water: a low hollow body and a wet click, at 0.45 and 1.45 s.
knock() {
  echo "gte(t,$1)*min(1,(t-$1)/0.003)*(0.6*exp(-(t-$1)/0.07)*sin(2*PI*210*(t-$1))+0.3*exp(-(t-$1)/0.03)*sin(2*PI*520*(t-$1))+0.15*exp(-(t-$1)/0.01)*sin(2*PI*1300*(t-$1)))"
}
sl_eval bob.wav $LENGTH "0.5*($(knock 0.45)+0.8*$(knock 1.45))"
sl_level water.wav water_l.wav -26
sl_level bob.wav bob_l.wav -22
sl_mix mix.wav water_l.wav@0 bob_l.wav@0
sl_finish mix.wav -20
