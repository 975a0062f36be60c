#!/usr/bin/env bash
# A gourd that hits the player: a heavy thump and a squelch.
# check: duration=0.5..0.7 peak=-12..-1 loud=-17..-11 channels=1
source "$(dirname "${BASH_SOURCE[0]}")/../lib/soundlib.sh"
sl_begin "$@"

readonly D=0.6
sl_eval thump.wav $D "min(1,t/0.003)*min(1,($D-t)/0.05)*exp(-t/0.09)*sin(2*PI*(75*t-30*t*t))"
sl_noise noise.wav $D white 1117 0.5
sl_shape squelch_raw.wav noise.wav "gte(t,0.02)*min(1,(t-0.02)/0.01)*exp(-(t-0.02)/0.08)*(0.6+0.4*sin(2*PI*35*t))"
sl_sox squelch_raw.wav squelch.wav sinc 250-2500
sl_level thump.wav thump_l.wav -20
sl_level squelch.wav squelch_l.wav -24
sl_mix mix.wav thump_l.wav@0 squelch_l.wav@0
sl_sox mix.wav out.wav trim 0 $D fade t 0 $D 0.08
sl_finish out.wav -14
