#!/usr/bin/env bash
# The hag's cloak (the down arrow): a heavy swirl of cloth and the lowest note, C5, soft and
# round.
# check: duration=0.5..0.7 peak=-12..-1 loud=-19..-13 channels=1
source "$(dirname "${BASH_SOURCE[0]}")/../lib/soundlib.sh"
sl_begin "$@"

readonly D=0.6
sl_noise noise.wav $D brown 1511 0.6
sl_shape swirl_raw.wav noise.wav "pow(sin(PI*t/$D),2)"
sl_sox swirl_raw.wav swirl.wav sinc 150-1200
f=$(sl_hz C5)
# A triangle-like tone: odd harmonics falling off fast.
sl_eval note.wav $D "0.5*min(1,t/0.03)*min(1,($D-t)/0.1)*exp(-t/0.35)*(sin(2*PI*$f*t)-0.11*sin(6*PI*$f*t)+0.04*sin(10*PI*$f*t))"
sl_level swirl.wav swirl_l.wav -23
sl_level note.wav note_l.wav -20
sl_mix mix.wav swirl_l.wav@0 note_l.wav@0.03
sl_sox mix.wav out.wav reverb 25 50 30 trim 0 $D fade t 0 $D 0.1
sl_finish out.wav -16
