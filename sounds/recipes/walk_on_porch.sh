#!/usr/bin/env bash
# Walking onto the porch: hard soles on hollow wooden boards, two of which creak.
# check: duration=2..4 peak=-8..-0.8 loud=-19.5..-14.5 channels=2
source "$(dirname "${BASH_SOURCE[0]}")/../lib/soundlib.sh"
sl_begin "$@"

# knock T RATIO: a board struck at time T (an expression): a low body, the plank's ring and a
# short bright click.
knock() {
  echo "gte($1,0)*min(1,$1/0.002)*(exp(-$1/0.035)*sin(2*PI*140*$2*$1)+0.6*exp(-$1/0.05)*sin(2*PI*310*$2*$1)+0.3*exp(-$1/0.012)*sin(2*PI*900*$2*$1))"
}

step() {
  local i=$1 r=$2 seed=$3 d=0.45 inputs=2 creak=""
  # Heel, then the ball of the foot 75 ms later; creaks under the second and fifth steps.
  echo "aevalsrc=exprs='0.3*min(1,($d-t)/0.02)*($(knock t "$r")+0.6*$(knock "(t-0.075)" "$r"))':s=$SL_RATE:d=${d}[k$i];"
  echo "anoisesrc=d=$d:c=white:seed=$seed:a=0.5:r=$SL_RATE,bandpass=f=1400:width_type=q:w=0.8[nr$i];"
  echo "aevalsrc=exprs='0.35*(exp(-t/0.015)+gte(t,0.075)*0.6*exp(-(t-0.075)/0.015))':s=$SL_RATE:d=${d}[ne$i];"
  echo "[nr$i][ne$i]amultiply[n$i];"
  if [[ $i == 1 || $i == 4 ]]; then
    # A creak is a quickening train of stick-slip clicks, each ringing two modes of the board.
    local f1 f2
    f1=$(awk -v r="$r" 'BEGIN { print 1050 * r }')
    f2=$(awk -v r="$r" 'BEGIN { print 1700 * r }')
    echo "aevalsrc=exprs='sin(PI*t/0.34)*lt(mod(60*$r*t+120*t*t,1),0.0025)':s=$SL_RATE:d=0.34,highpass=f=500,asplit[ca$i][cb$i];"
    echo "[ca$i]bandpass=f=$f1:width_type=q:w=6[cx$i];[cb$i]bandpass=f=$f2:width_type=q:w=8,volume=0.6[cy$i];"
    echo "[cx$i][cy$i]amix=inputs=2:normalize=0,volume=3.5,adelay=delays=70:all=1[c$i];"
    creak="[c$i]"
    inputs=3
  fi
  echo "[k$i][n$i]${creak}amix=inputs=$inputs:normalize=0:duration=longest,lowpass=f=7000[s$i]"
}

sl_walk walk.wav step
# Outdoors under a roof: only a short, close reflection.
sl_sox walk.wav porch.wav reverb 20 60 30 100 5 -6 pad 0 0.3 trim 0 3.2 fade t 0 3.2 0.25
sl_finish porch.wav -16
