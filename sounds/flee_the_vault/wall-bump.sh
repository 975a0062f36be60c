#!/usr/bin/env bash
# Walking into the vault's wall: a dull thud of a hand on rough stone, and dust trickling down.
# check: duration=0.35..0.6 peak=-12..-1 loud=-20..-13 channels=1
source "$(dirname "${BASH_SOURCE[0]}")/../lib/soundlib.sh"
sl_begin "$@"

readonly D=0.5
sl_eval thud.wav $D "min(1,t/0.002)*min(1,($D-t)/0.05)*(0.6*exp(-t/0.05)*sin(2*PI*70*t)+0.25*exp(-t/0.02)*sin(2*PI*210*t))"
sl_noise noise.wav $D pink 5519 0.5
sl_shape dust_raw.wav noise.wav "gte(t,0.05)*exp(-(t-0.05)/0.15)*(0.5+0.5*sin(2*PI*23*t))"
sl_sox dust_raw.wav dust.wav sinc 2500-9000
sl_level thud.wav thud_l.wav -18
sl_level dust.wav dust_l.wav -32
sl_mix mix.wav thud_l.wav@0 dust_l.wav@0
sl_sox mix.wav out.wav reverb 30 60 30 trim 0 $D fade t 0 $D 0.08
sl_finish out.wav -16
