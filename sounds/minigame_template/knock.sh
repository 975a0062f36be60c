#!/usr/bin/env bash
# A knock on a wooden door: two dull raps.
# check: duration=0.35..0.6 peak=-12..-1 loud=-20..-13 channels=1
source "$(dirname "${BASH_SOURCE[0]}")/../lib/soundlib.sh"
sl_begin "$@"

readonly D=0.5
rap() {
  echo "gte(t,$1)*min(1,(t-$1)/0.001)*exp(-(t-$1)/0.03)*(0.7*sin(2*PI*180*(t-$1))+0.3*sin(2*PI*410*(t-$1)))"
}
sl_eval knock.wav $D "min(1,($D-t)/0.05)*($(rap 0)+$(rap 0.18))"
sl_sox knock.wav out.wav reverb 20 50 20 trim 0 $D fade t 0 $D 0.05
sl_finish out.wav -16
