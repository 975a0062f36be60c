#!/usr/bin/env bash
# A caught fruit: a splash, a crisp bite into the apple and a bright little chime.
# check: duration=0.8..1.1 peak=-12..-1 loud=-18..-12 channels=1
source "$(dirname "${BASH_SOURCE[0]}")/../lib/soundlib.sh"
sl_begin "$@"

readonly D=1
sl_noise noise.wav $D white 7013 0.5
# The bite: three quick crackling bursts of the crunch.
sl_shape crunch_raw.wav noise.wav "gte(t,0.05)*exp(-(t-0.05)/0.025)+0.8*gte(t,0.11)*exp(-(t-0.11)/0.02)+0.6*gte(t,0.16)*exp(-(t-0.16)/0.03)"
sl_sox crunch_raw.wav crunch.wav sinc 1200-8000
sl_shape splash_raw.wav noise.wav "min(1,t/0.005)*exp(-t/0.06)"
sl_sox splash_raw.wav splash.wav sinc 300-3000
sl_bell low.wav "$(sl_hz E6)" 0.7 0.18 1.1
sl_bell high.wav "$(sl_hz B6)" 0.62 0.15 1.1
sl_mix chime.wav low.wav@0.25 high.wav@0.33
sl_level crunch.wav crunch_l.wav -25
sl_level splash.wav splash_l.wav -29
sl_level chime.wav chime_l.wav -26
sl_mix mix.wav splash_l.wav@0 crunch_l.wav@0 chime_l.wav@0
sl_sox mix.wav out.wav trim 0 $D fade t 0 $D 0.1
sl_finish out.wav -15
