#!/usr/bin/env bash
# A ringer: the ring drops over the bottle's neck with a bright glass clink and spins to rest.
# check: duration=0.8..1.2 peak=-12..-1 loud=-19..-13 channels=1
source "$(dirname "${BASH_SOURCE[0]}")/../lib/soundlib.sh"
sl_begin "$@"

readonly D=1
# Glass: high, slightly inharmonic partials, struck three times as the ring settles.
glass() {
  echo "gte(t,$1)*$2*min(1,(t-$1)/0.0008)*(exp(-(t-$1)/0.25)*sin(2*PI*2637*(t-$1))+0.6*exp(-(t-$1)/0.15)*sin(2*PI*4120*(t-$1))+0.3*exp(-(t-$1)/0.08)*sin(2*PI*6710*(t-$1)))"
}
sl_eval clink.wav $D "0.3*min(1,($D-t)/0.1)*($(glass 0 1)+$(glass 0.18 0.5)+$(glass 0.3 0.3))"
sl_sox clink.wav out.wav reverb 25 50 30 trim 0 $D fade t 0 $D 0.15
sl_finish out.wav -16
