#!/usr/bin/env bash
# Aiming: a quick wooden ticking that sweeps from left to right and back until the player
# stops it where the bottle hums. Runs on into its own start.
# check: duration=0.45..0.55 peak=-12..-1 loud=-21..-14 channels=1 loop=yes
source "$(dirname "${BASH_SOURCE[0]}")/../lib/soundlib.sh"
sl_begin "$@"

readonly LENGTH=0.5
# Six ticks in the loop, the first a little stronger; each has died away before the next.
tick() {
  echo "gte(t,$1)*min(1,(t-$1)/0.0005)*exp(-(t-$1)/0.008)*(sin(2*PI*1700*(t-$1))+0.6*sin(2*PI*3900*(t-$1))+0.4*sin(2*PI*650*(t-$1)))"
}
expr="0"
for i in 0 1 2 3 4 5; do
  at=$(awk -v i="$i" 'BEGIN { print 0.005 + i / 12 }')
  expr+="+$( [[ $i == 0 ]] && echo 1 || echo 0.7)*$(tick "$at")"
done
sl_eval ticks.wav $LENGTH "0.4*($expr)"
sl_finish ticks.wav -18
