#!/usr/bin/env bash
# A gourd rolling past in the next lane: a rush of air, swelling and gone.
# check: duration=0.5..0.7 peak=-20..-1 loud=-23..-17 channels=1
source "$(dirname "${BASH_SOURCE[0]}")/../lib/soundlib.sh"
sl_begin "$@"

readonly D=0.6
sl_noise noise.wav $D pink 2207 0.5
sl_shape whoosh.wav noise.wav "pow(sin(PI*t/$D),2)"
sl_sox whoosh.wav out.wav sinc 300-3500
sl_finish out.wav -20
