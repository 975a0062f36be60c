#!/usr/bin/env bash
# The skeleton disappointed: its bones clatter down in a heap, slower and lower, then a thump.
# check: duration=1.1..1.6 peak=-12..-1 loud=-19..-13 channels=1
source "$(dirname "${BASH_SOURCE[0]}")/../lib/soundlib.sh"
sl_begin "$@"

readonly D=1.35
bone() {
  echo "gte(t,$1)*min(1,(t-$1)/0.0005)*(exp(-(t-$1)/0.03)*sin(2*PI*$2*(t-$1))+0.4*exp(-(t-$1)/0.012)*sin(2*PI*2.76*$2*(t-$1)))"
}
expr="0"
for hit in 0.00:900 0.06:820 0.13:760 0.21:690 0.31:610 0.42:540 0.55:470 0.70:410; do
  expr+="+$(bone "${hit%%:*}" "${hit#*:}")"
done
sl_eval clatter.wav $D "0.3*min(1,($D-t)/0.2)*($expr)+0.5*gte(t,0.85)*exp(-(t-0.85)/0.12)*sin(2*PI*70*(t-0.85))"
sl_sox clatter.wav out.wav reverb 30 50 40 trim 0 $D fade t 0 $D 0.2
sl_finish out.wav -16
