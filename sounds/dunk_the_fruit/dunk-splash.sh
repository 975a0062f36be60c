#!/usr/bin/env bash
# A dunk that misses: the head plunging into the water, a splash and a few rising bubbles.
# check: duration=0.7..0.9 peak=-12..-1 loud=-19..-13 channels=1
source "$(dirname "${BASH_SOURCE[0]}")/../lib/soundlib.sh"
sl_begin "$@"

readonly D=0.8
sl_noise noise.wav $D white 6007 0.5
sl_shape burst.wav noise.wav "min(1,t/0.01)*(exp(-t/0.09)+0.25*exp(-t/0.35))*min(1,($D-t)/0.05)"
sl_sox burst.wav splash.wav sinc 300-6000
# Bubbles: short rising blips after the plunge.
bubble() {
  echo "gte(t,$1)*lt(t,$1+0.05)*sin(PI*(t-$1)/0.05)*sin(2*PI*($2*(t-$1)+$2*8*(t-$1)*(t-$1)))"
}
sl_eval bubbles.wav $D "0.3*($(bubble 0.22 700)+$(bubble 0.31 950)+$(bubble 0.38 620)+$(bubble 0.47 1100)+$(bubble 0.55 820))"
sl_level splash.wav splash_l.wav -17
sl_level bubbles.wav bubbles_l.wav -24
sl_mix mix.wav splash_l.wav@0 bubbles_l.wav@0
sl_sox mix.wav wet.wav reverb 20 50 30 trim 0 $D fade t 0 $D 0.1
sl_finish wet.wav -16
