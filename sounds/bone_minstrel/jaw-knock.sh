#!/usr/bin/env bash
# The count-in: the skeleton clacking its jaw, a sharp high clack unlike the beat.
# check: duration=0.1..0.25 peak=-12..-1 loud=-24..-15 channels=1
source "$(dirname "${BASH_SOURCE[0]}")/../lib/soundlib.sh"
sl_begin "$@"

readonly D=0.16
# Two teeth rows meeting a hair apart.
clack() {
  echo "gte(t,$1)*min(1,(t-$1)/0.0003)*exp(-(t-$1)/0.01)*(sin(2*PI*1250*(t-$1))+0.6*sin(2*PI*2900*(t-$1))+0.3*sin(2*PI*5200*(t-$1)))"
}
sl_eval jaw.wav $D "0.35*min(1,($D-t)/0.02)*($(clack 0)+0.7*$(clack 0.012))"
sl_sox jaw.wav out.wav reverb 15 50 20 trim 0 $D fade t 0 $D 0.02
sl_finish out.wav -16
