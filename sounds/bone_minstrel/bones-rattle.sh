#!/usr/bin/env bash
# The skeleton pleased: a jolly flurry of bones rattled in a little dance.
# check: duration=1.2..1.8 peak=-12..-1 loud=-19..-13 channels=1
source "$(dirname "${BASH_SOURCE[0]}")/../lib/soundlib.sh"
sl_begin "$@"

readonly D=1.5
bone() {
  echo "gte(t,$1)*min(1,(t-$1)/0.0005)*(exp(-(t-$1)/0.025)*sin(2*PI*$2*(t-$1))+0.4*exp(-(t-$1)/0.01)*sin(2*PI*2.76*$2*(t-$1)))"
}
expr="0"
for hit in 0.00:620 0.08:740 0.15:560 0.23:830 0.30:660 0.38:930 0.45:700 0.53:1040 0.60:780 0.68:880 0.75:990 0.83:1110 0.90:620 0.98:830 1.05:1240; do
  expr+="+$(bone "${hit%%:*}" "${hit#*:}")"
done
sl_eval rattle.wav $D "0.3*min(1,($D-t)/0.2)*($expr)"
sl_sox rattle.wav out.wav reverb 25 50 30 trim 0 $D fade t 0 $D 0.2
sl_finish out.wav -16
