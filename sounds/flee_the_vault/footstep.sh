#!/usr/bin/env bash
# One step on the vault's stone floor, gritty, with the cold echo of a small closed room. The
# game varies its pitch a little from step to step.
# check: duration=0.3..0.6 peak=-12..-1 loud=-25..-17 channels=1
source "$(dirname "${BASH_SOURCE[0]}")/../lib/soundlib.sh"
sl_begin "$@"

readonly D=0.3
sl_noise noise.wav $D white 4409 0.5
sl_shape grit_raw.wav noise.wav "0.8*min(1,t/0.0008)*exp(-t/0.012)+0.4*gte(t,0.05)*exp(-(t-0.05)/0.02)"
sl_sox grit_raw.wav grit.wav sinc 900-7000
sl_eval heel.wav $D "0.5*min(1,t/0.001)*min(1,($D-t)/0.03)*exp(-t/0.025)*sin(2*PI*95*t)"
sl_level grit.wav grit_l.wav -28
sl_level heel.wav heel_l.wav -30
sl_mix mix.wav grit_l.wav@0 heel_l.wav@0
sl_sox mix.wav out.wav pad 0 0.2 reverb 40 60 40 100 8 trim 0 0.45 fade t 0 0.45 0.1
sl_finish out.wav -18
