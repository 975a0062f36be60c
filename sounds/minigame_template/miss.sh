#!/usr/bin/env bash
# A wrong guess: a low, falling buzz.
# check: duration=0.3..0.5 peak=-12..-1 loud=-20..-13 channels=1
source "$(dirname "${BASH_SOURCE[0]}")/../lib/soundlib.sh"
sl_begin "$@"

readonly D=0.4
sl_eval buzz.wav $D "min(1,t/0.01)*min(1,($D-t)/0.05)*0.5*sin(2*PI*(160-100*t)*t)*(0.6+0.4*sin(2*PI*30*t))"
sl_sox buzz.wav out.wav trim 0 $D fade t 0 $D 0.05
sl_finish out.wav -16
