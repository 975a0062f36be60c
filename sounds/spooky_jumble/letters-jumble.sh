#!/usr/bin/env bash
# A new word: wooden letter tiles rattled about in a bowl before their letters are read out.
# check: duration=0.5..0.8 peak=-12..-1 loud=-22..-14 channels=1
source "$(dirname "${BASH_SOURCE[0]}")/../lib/soundlib.sh"
sl_begin "$@"

readonly D=0.65
# tile T FREQ: one small tile striking another at time T.
tile() {
  echo "gte(t,$1)*min(1,(t-$1)/0.0008)*(exp(-(t-$1)/0.012)*sin(2*PI*$2*(t-$1))+0.5*exp(-(t-$1)/0.006)*sin(2*PI*2.7*$2*(t-$1)))"
}
expr="0"
for hit in 0.02:1900 0.07:2300 0.10:1700 0.16:2500 0.19:2050 0.25:1800 0.29:2400 0.34:1950 0.38:2200 0.45:1750 0.50:2350 0.57:2000; do
  expr+="+$(tile "${hit%%:*}" "${hit#*:}")"
done
sl_eval tiles.wav $D "0.25*min(1,($D-t)/0.03)*($expr)"
sl_sox tiles.wav bowl.wav highpass 500 reverb 20 50 25 trim 0 $D fade t 0 $D 0.05
sl_finish bowl.wav -18
