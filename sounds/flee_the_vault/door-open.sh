#!/usr/bin/env bash
# Found the door: its bolt shot back, a long creak of old hinges and the rush of outside air.
# check: duration=1.5..2.3 peak=-12..-1 loud=-19..-13 channels=1
source "$(dirname "${BASH_SOURCE[0]}")/../lib/soundlib.sh"
sl_begin "$@"

readonly D=2
sl_eval bolt.wav 0.25 "0.5*min(1,t/0.001)*min(1,(0.25-t)/0.03)*(exp(-t/0.02)*sin(2*PI*1800*t)+0.6*exp(-t/0.04)*sin(2*PI*420*t))"
# The creak: a slowing train of stick-slip pulses ringing in the wood and iron.
sl_eval creak_raw.wav 1.2 "0.9*sin(PI*t/1.2)*pow(abs(sin(PI*(45*t-12*t*t))),50)"
sl_sox creak_raw.wav creak.wav bandpass 700 3q
sl_noise noise.wav $D pink 7321 0.5
sl_shape air_raw.wav noise.wav "gte(t,0.6)*min(1,(t-0.6)/0.5)*min(1,($D-t)/0.4)"
sl_sox air_raw.wav air.wav sinc 200-4000
sl_level bolt.wav bolt_l.wav -25
sl_level creak.wav creak_l.wav -20
sl_level air.wav air_l.wav -27
sl_mix mix.wav bolt_l.wav@0 creak_l.wav@0.25 air_l.wav@0
sl_sox mix.wav out.wav reverb 40 50 40 trim 0 $D fade t 0 $D 0.3
sl_finish out.wav -16
