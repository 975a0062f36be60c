#!/usr/bin/env bash
# Menu move: a soft, short wooden tick, heard every time the highlight changes item.
# check: duration=0.03..0.15 peak=-4.6..-3.8 loud=-24..-18 channels=1
source "$(dirname "${BASH_SOURCE[0]}")/../lib/soundlib.sh"
sl_begin "$@"

# Two body modes of a small block of wood plus a brief high "tk" on the strike.
sl_eval tick.wav 0.11 "min(1,t/0.0008)*min(1,(0.11-t)/0.015)*(0.6*exp(-t/0.03)*sin(2*PI*900*t)+0.35*exp(-t/0.013)*sin(2*PI*2050*t)+0.15*exp(-t/0.0025)*sin(2*PI*4700*t))"
sl_sox tick.wav soft.wav lowpass 5000 highpass 300
sl_finish soft.wav -20
