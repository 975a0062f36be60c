#!/usr/bin/env bash
# The wrong part: a sour buzz, and the hag comes apart.
# check: duration=0.6..0.9 peak=-12..-1 loud=-19..-13 channels=1
source "$(dirname "${BASH_SOURCE[0]}")/../lib/soundlib.sh"
sl_begin "$@"

readonly D=0.75
# Two close, low reedy tones beating against each other.
reed() {
  echo "(sin(2*PI*$1*t)+0.6*sin(4*PI*$1*t)+0.45*sin(6*PI*$1*t)+0.3*sin(8*PI*$1*t)+0.2*sin(10*PI*$1*t))"
}
sl_eval buzz.wav $D "0.15*min(1,t/0.01)*min(1,($D-t)/0.1)*($(reed 110)+$(reed 116.5))"
sl_sox buzz.wav out.wav lowpass 3000 trim 0 $D fade t 0 $D 0.1
sl_finish out.wav -16
