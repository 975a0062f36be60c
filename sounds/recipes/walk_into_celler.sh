#!/usr/bin/env bash
# Walking into the cellar: hard heels clicking on stone flags, echoing off a low vault.
# check: duration=2..4 peak=-8..-0.8 loud=-19.5..-14.5 channels=2
source "$(dirname "${BASH_SOURCE[0]}")/../lib/soundlib.sh"
sl_begin "$@"

step() {
  local i=$1 r=$2 seed=$3 d=0.3
  # Heel: a sharp click with a faint ring of the stone and a small thump; the toe follows
  # 60 ms later, lighter, with a touch of grit.
  echo "anoisesrc=d=$d:c=white:seed=$seed:a=0.5:r=$SL_RATE,bandpass=f=$(awk -v r="$r" 'BEGIN { print 2600 * r }'):width_type=q:w=0.6[nr$i];"
  echo "aevalsrc=exprs='0.9*min(1,t/0.0005)*exp(-t/0.01)+0.45*gte(t,0.06)*exp(-(t-0.06)/0.015)':s=$SL_RATE:d=${d}[ne$i];"
  echo "[nr$i][ne$i]amultiply[n$i];"
  echo "aevalsrc=exprs='min(1,($d-t)/0.02)*(min(1,t/0.0005)*(0.06*exp(-t/0.01)*sin(2*PI*2100*$r*t)+0.04*exp(-t/0.007)*sin(2*PI*3400*$r*t)+0.3*exp(-t/0.02)*sin(2*PI*100*$r*t))+gte(t,0.06)*0.04*exp(-(t-0.06)/0.008)*sin(2*PI*2500*$r*(t-0.06)))':s=$SL_RATE:d=${d}[k$i];"
  echo "[n$i][k$i]amix=inputs=2:normalize=0:duration=longest,lowpass=f=9000[s$i]"
}

sl_walk walk.wav step
# Hard clicks, their sharpest peaks held down so they sound as loud as the other floors; then a
# stone vault: an early reflection and a long, dark tail.
sl_sox walk.wav cellar.wav gain -n -3 compand 0.0005,0.005 6:-70,-70,-24,-24,0,-12 0 -90 0.001 pad 0 1 reverb 75 45 85 100 18 trim 0 3.4 fade t 0 3.4 0.5
sl_finish cellar.wav -16
