#!/usr/bin/env bash
# Walking into the back yard: steps swishing through long grass, with the crackle of dry stems
# and the soft give of the earth underneath.
# check: duration=2..4 peak=-8..-0.8 loud=-19.5..-14.5 channels=2
source "$(dirname "${BASH_SOURCE[0]}")/../lib/soundlib.sh"
sl_begin "$@"

step() {
  local i=$1 r=$2 seed=$3 d=0.5
  # Heel and roll of the foot: two overlapping swishes, the second longer.
  local env="min(1,t/0.02)*exp(-t/0.08)+0.8*gte(t,0.09)*min(1,(t-0.09)/0.03)*exp(-(t-0.09)/0.12)"
  echo "anoisesrc=d=$d:c=pink:seed=$seed:a=0.5:r=$SL_RATE,highpass=f=$(awk -v r="$r" 'BEGIN { print 1500 * r }'),lowpass=f=6000[nr$i];"
  echo "aevalsrc=exprs='0.5*min(1,($d-t)/0.03)*($env)':s=$SL_RATE:d=${d}[ne$i];"
  echo "[nr$i][ne$i]amultiply[n$i];"
  # Dry stems snapping: sparse seeded clicks under the same envelope, ringing a little.
  echo "aevalsrc=exprs='if(eq(n,0),st(0,$seed)+st(1,$((seed * 3 + 1))));0.6*gt(random(0),0.993)*(2*random(1)-1)*($env)':s=$SL_RATE:d=$d,bandpass=f=$(awk -v r="$r" 'BEGIN { print 3200 * r }'):width_type=q:w=1.5[c$i];"
  # The earth: a faint low thud.
  echo "aevalsrc=exprs='0.15*min(1,t/0.006)*exp(-t/0.04)*sin(2*PI*85*$r*t)':s=$SL_RATE:d=${d}[k$i];"
  echo "[n$i][c$i][k$i]amix=inputs=3:normalize=0:duration=longest[s$i]"
}

sl_walk walk.wav step
# Open air: nothing to reflect from, only the tail trimmed.
sl_sox walk.wav yard.wav pad 0 0.3 trim 0 3.2 fade t 0 3.2 0.25
sl_finish yard.wav -16
