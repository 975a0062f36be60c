#!/usr/bin/env bash
# The end of the round: a hand bell rung twice on the porch.
# check: duration=1.1..1.4 peak=-12..-1 loud=-19..-13 channels=1
source "$(dirname "${BASH_SOURCE[0]}")/../lib/soundlib.sh"
sl_begin "$@"

sl_bell ding.wav "$(sl_hz G5)" 0.9 0.3 1.3
sl_mix bells.wav ding.wav@0 ding.wav@0.35@-2
sl_sox bells.wav out.wav reverb 30 50 40 trim 0 1.25 fade t 0 1.25 0.2
sl_finish out.wav -16
