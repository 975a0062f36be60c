#!/usr/bin/env bash
# The toss over without a single ringer: a sad trombone sliding down twice.
# check: duration=1.1..1.6 peak=-15..-1 loud=-20..-14 channels=1
source "$(dirname "${BASH_SOURCE[0]}")/../lib/soundlib.sh"
sl_begin "$@"

# wah START LENGTH FROM TO: one brassy note sliding from FROM to TO Hz, with a wobble.
wah() {
  local s=$1 l=$2 f=$3 g=$4
  local p="(($f)*(t-$s)+(($g)-($f))*(t-$s)*(t-$s)/(2*$l)+0.01*sin(2*PI*6*(t-$s)))"
  echo "gte(t,$s)*lt(t,$s+$l)*min(1,(t-$s)/0.03)*min(1,($s+$l-t)/0.08)*(sin(2*PI*$p)+0.5*sin(4*PI*$p)+0.35*sin(6*PI*$p)+0.2*sin(8*PI*$p))"
}
sl_eval slide.wav 1.35 "0.25*($(wah 0 0.5 233 220)+$(wah 0.55 0.8 220 165))"
sl_sox slide.wav out.wav lowpass 2500 reverb 30 50 40 trim 0 1.35 fade t 0 1.35 0.15
sl_finish out.wav -17
