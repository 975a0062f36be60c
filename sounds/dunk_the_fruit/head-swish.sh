#!/usr/bin/env bash
# The player's head moving along the tub: a short swish of disturbed water.
# check: duration=0.25..0.45 peak=-20..-1 loud=-21..-15 channels=1
source "$(dirname "${BASH_SOURCE[0]}")/../lib/soundlib.sh"
sl_begin "$@"

sl_noise noise.wav 0.35 pink 5023 0.5
sl_shape swish.wav noise.wav "min(1,t/0.06)*exp(-max(0,t-0.06)/0.08)*min(1,(0.35-t)/0.03)"
sl_sox swish.wav water.wav sinc 400-2800 reverb 20 50 20
sl_sox water.wav trimmed.wav trim 0 0.35 fade t 0 0.35 0.05
sl_finish trimmed.wav -18
