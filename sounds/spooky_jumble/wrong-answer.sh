#!/usr/bin/env bash
# A wrong answer: a ghostly moan sliding down, with a wobble.
# check: duration=0.7..1 peak=-15..-1 loud=-20..-14 channels=1
source "$(dirname "${BASH_SOURCE[0]}")/../lib/soundlib.sh"
sl_begin "$@"

readonly D=0.85
# The pitch falls from 320 to 160 Hz; the phase is the integral of that glide, plus a vibrato.
sl_eval moan.wav $D "0.4*min(1,t/0.08)*min(1,($D-t)/0.15)*(sin(2*PI*(320*t-80*t*t/$D)+0.8*sin(2*PI*6*t))+0.3*sin(4*PI*(320*t-80*t*t/$D)+1.6*sin(2*PI*6*t)))"
sl_sox moan.wav out.wav lowpass 2500 reverb 50 50 60 trim 0 $D fade t 0 $D 0.1
sl_finish out.wav -17
