#!/usr/bin/env bash
# The skeleton's beat: a dry, hollow knock of bone on bone, short enough to sit right on the
# beat. The first beat of each bar is played higher.
# check: duration=0.15..0.3 peak=-12..-1 loud=-24..-15 channels=1
source "$(dirname "${BASH_SOURCE[0]}")/../lib/soundlib.sh"
sl_begin "$@"

readonly D=0.22
sl_eval knock.wav $D "0.45*min(1,t/0.0005)*min(1,($D-t)/0.03)*(exp(-t/0.035)*sin(2*PI*620*t)+0.5*exp(-t/0.02)*sin(2*PI*1710*t)+0.3*exp(-t/0.006)*sin(2*PI*3300*t)+0.4*exp(-t/0.02)*sin(2*PI*240*t))"
sl_sox knock.wav out.wav reverb 15 50 20 trim 0 $D fade t 0 $D 0.03
sl_finish out.wav -14
