#!/usr/bin/env bash
# The round lost: a low, trembling minor chord from an old organ.
# check: duration=1.3..1.8 peak=-12..-1 loud=-20..-14 channels=1
source "$(dirname "${BASH_SOURCE[0]}")/../lib/soundlib.sh"
sl_begin "$@"

readonly D=1.5
voice() {
  local f
  f=$(sl_hz "$1")
  echo "(sin(2*PI*$f*t)+0.5*sin(4*PI*$f*t)+0.25*sin(6*PI*$f*t))"
}
sl_eval chord.wav $D "0.15*min(1,t/0.05)*min(1,($D-t)/0.4)*(0.7+0.3*sin(2*PI*5*t))*($(voice A2)+$(voice C3)+$(voice E3))"
sl_sox chord.wav out.wav lowpass 1800 reverb 50 50 60 trim 0 $D fade t 0 $D 0.3
sl_finish out.wav -17
