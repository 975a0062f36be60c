#!/usr/bin/env bash
# The hag's broom (the right arrow): a brisk sweep of bristles and the note G5.
# check: duration=0.5..0.7 peak=-12..-1 loud=-19..-13 channels=1
source "$(dirname "${BASH_SOURCE[0]}")/../lib/soundlib.sh"
sl_begin "$@"

readonly D=0.6
sl_noise noise.wav $D white 1409 0.5
sl_shape sweep_raw.wav noise.wav "pow(sin(PI*min(1,t/0.3)),2)*(0.6+0.4*sin(2*PI*40*t))"
sl_sox sweep_raw.wav sweep.wav sinc 2500-9000
sl_eval note.wav $D "0.5*min(1,t/0.01)*min(1,($D-t)/0.08)*exp(-t/0.25)*(sin(2*PI*$(sl_hz G5)*t)+0.3*sin(4*PI*$(sl_hz G5)*t))"
sl_level sweep.wav sweep_l.wav -24
sl_level note.wav note_l.wav -20
sl_mix mix.wav sweep_l.wav@0 note_l.wav@0.05
sl_sox mix.wav out.wav reverb 20 50 30 trim 0 $D fade t 0 $D 0.1
sl_finish out.wav -16
