#!/usr/bin/env bash
# The edge of the yard: bumping into a rickety wooden fence, which rattles.
# check: duration=0.3..0.5 peak=-12..-1 loud=-21..-13 channels=1
source "$(dirname "${BASH_SOURCE[0]}")/../lib/soundlib.sh"
sl_begin "$@"

readonly D=0.4
rattle() {
  echo "gte(t,$1)*exp(-(t-$1)/0.008)*sin(2*PI*$2*(t-$1))"
}
sl_eval fence.wav $D "min(1,t/0.002)*min(1,($D-t)/0.05)*(0.55*exp(-t/0.06)*sin(2*PI*115*t)+0.3*exp(-t/0.04)*sin(2*PI*270*t)+0.25*($(rattle 0.05 900)+$(rattle 0.09 780)+$(rattle 0.14 950)+$(rattle 0.2 820)))"
sl_sox fence.wav out.wav lowpass 5000 reverb 15 50 20 trim 0 $D fade t 0 $D 0.05
sl_finish out.wav -16
