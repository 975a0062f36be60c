#!/usr/bin/env bash
# Walking into the living room: soft, muffled steps on a thick carpet, with a whisper of fabric.
# check: duration=2..4 peak=-8..-0.8 loud=-19.5..-14.5 channels=2
source "$(dirname "${BASH_SOURCE[0]}")/../lib/soundlib.sh"
sl_begin "$@"

step() {
  local i=$1 r=$2 seed=$3 d=0.4
  local env="min(1,t/0.012)*exp(-t/0.07)+0.6*gte(t,0.09)*min(1,(t-0.09)/0.012)*exp(-(t-0.09)/0.08)"
  # The thud: deep noise, heel then ball of the foot.
  echo "anoisesrc=d=$d:c=brown:seed=$seed:a=0.5:r=$SL_RATE,lowpass=f=$(awk -v r="$r" 'BEGIN { print 450 * r }')[nr$i];"
  echo "aevalsrc=exprs='min(1,($d-t)/0.03)*($env)':s=$SL_RATE:d=${d}[ne$i];"
  echo "[nr$i][ne$i]amultiply[n$i];"
  # The floor beneath giving a little.
  echo "aevalsrc=exprs='0.25*min(1,t/0.005)*exp(-t/0.05)*sin(2*PI*75*$r*t)':s=$SL_RATE:d=${d}[k$i];"
  # Pile and clothing brushing: faint high noise.
  echo "anoisesrc=d=$d:c=pink:seed=$((seed + 1)):a=0.5:r=$SL_RATE,bandpass=f=2200:width_type=q:w=0.7[fr$i];"
  echo "aevalsrc=exprs='0.12*min(1,($d-t)/0.03)*min(1,t/0.02)*exp(-t/0.06)':s=$SL_RATE:d=${d}[fe$i];"
  echo "[fr$i][fe$i]amultiply[f$i];"
  echo "[n$i][k$i][f$i]amix=inputs=3:normalize=0:duration=longest[s$i]"
}

sl_walk walk.wav step
# A furnished room: a short, heavily damped reflection.
sl_sox walk.wav room.wav gain -6 pad 0 0.3 reverb 20 80 25 100 2 -8 trim 0 3.1 fade t 0 3.1 0.25
sl_finish room.wav -16
