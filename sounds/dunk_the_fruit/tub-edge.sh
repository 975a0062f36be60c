#!/usr/bin/env bash
# The head knocking on the side of the wooden tub: the end of the tub, left or right.
# check: duration=0.2..0.35 peak=-12..-1 loud=-21..-14 channels=1
source "$(dirname "${BASH_SOURCE[0]}")/../lib/soundlib.sh"
sl_begin "$@"

# A thick stave: a low body, its ring and a short click of the strike.
sl_eval knock.wav 0.28 "min(1,t/0.002)*min(1,(0.28-t)/0.03)*(0.6*exp(-t/0.05)*sin(2*PI*160*t)+0.35*exp(-t/0.035)*sin(2*PI*380*t)+0.2*exp(-t/0.01)*sin(2*PI*1150*t))"
sl_sox knock.wav room.wav lowpass 6000 reverb 15 50 20 trim 0 0.28 fade t 0 0.28 0.04
sl_finish room.wav -16
