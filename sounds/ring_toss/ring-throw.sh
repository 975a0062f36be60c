#!/usr/bin/env bash
# The ring leaving the hand: a short whirr of it spinning through the air.
# check: duration=0.35..0.5 peak=-20..-1 loud=-23..-16 channels=1
source "$(dirname "${BASH_SOURCE[0]}")/../lib/soundlib.sh"
sl_begin "$@"

readonly D=0.42
sl_noise noise.wav $D pink 1723 0.5
sl_shape whirr.wav noise.wav "pow(sin(PI*t/$D),2)*(0.6+0.4*sin(2*PI*(18*t+10*t*t)))"
sl_sox whirr.wav out.wav sinc 500-5000
sl_finish out.wav -19
