#!/usr/bin/env bash
# A miss: the ring falls on the wooden floor with a thud and a short rattling bounce. The game
# plays it from where the ring fell.
# check: duration=0.4..0.7 peak=-12..-1 loud=-21..-13 channels=1
source "$(dirname "${BASH_SOURCE[0]}")/../lib/soundlib.sh"
sl_begin "$@"

readonly D=0.55
hit() {
  echo "gte(t,$1)*$2*min(1,(t-$1)/0.001)*(exp(-(t-$1)/0.04)*sin(2*PI*180*(t-$1))+0.5*exp(-(t-$1)/0.015)*sin(2*PI*620*(t-$1))+0.3*exp(-(t-$1)/0.006)*sin(2*PI*1900*(t-$1)))"
}
sl_eval thud.wav $D "0.45*min(1,($D-t)/0.05)*($(hit 0 1)+$(hit 0.16 0.45)+$(hit 0.25 0.25)+$(hit 0.31 0.15))"
sl_sox thud.wav out.wav reverb 20 50 30 trim 0 $D fade t 0 $D 0.08
sl_finish out.wav -16
