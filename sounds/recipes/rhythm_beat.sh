#!/usr/bin/env bash
# The rhythm timing's beat: a clear, dry woodblock knock with a sharp start, so that where the
# beat falls is never in doubt. Played lower for the count-in.
# check: duration=0.08..0.2 peak=-12..-1 loud=-22..-15 channels=1
source "$(dirname "${BASH_SOURCE[0]}")/../lib/soundlib.sh"
sl_begin "$@"

readonly D=0.13
sl_eval block.wav $D "0.5*min(1,t/0.0004)*min(1,($D-t)/0.02)*(exp(-t/0.025)*sin(2*PI*1050*t)+0.45*exp(-t/0.012)*sin(2*PI*2480*t)+0.25*exp(-t/0.004)*sin(2*PI*5100*t))"
sl_sox block.wav out.wav highpass 250 fade t 0 $D 0.02
sl_finish out.wav -17
