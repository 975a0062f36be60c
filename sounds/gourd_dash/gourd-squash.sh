#!/usr/bin/env bash
# The third hit ends the dash: a big splat and a sad slide down.
# check: duration=1.1..1.5 peak=-12..-1 loud=-18..-12 channels=1
source "$(dirname "${BASH_SOURCE[0]}")/../lib/soundlib.sh"
sl_begin "$@"

readonly D=1.3
sl_noise noise.wav $D white 3301 0.5
sl_shape splat_raw.wav noise.wav "min(1,t/0.004)*exp(-t/0.12)"
sl_sox splat_raw.wav splat.wav sinc 150-3000
# A slide whistle falling from 700 to 200 Hz after the splat.
sl_eval slide.wav $D "gte(t,0.25)*0.4*min(1,(t-0.25)/0.05)*min(1,($D-t)/0.2)*sin(2*PI*(700*(t-0.25)-250*(t-0.25)*(t-0.25)/($D-0.25)))"
sl_level splat.wav splat_l.wav -20
sl_level slide.wav slide_l.wav -24
sl_mix mix.wav splat_l.wav@0 slide_l.wav@0
sl_sox mix.wav out.wav reverb 20 50 30 trim 0 $D fade t 0 $D 0.15
sl_finish out.wav -15
