#!/usr/bin/env bash
# Throwing: a clear whistle at the bottle's own 330 Hz. The game slides its pitch up and down;
# the player stops it where it matches the bottle's hum. Runs on into its own start.
# check: duration=0.9..1.1 peak=-20..-1 loud=-21..-15 channels=1 loop=yes
source "$(dirname "${BASH_SOURCE[0]}")/../lib/soundlib.sh"
sl_begin "$@"

readonly LENGTH=1
sl_eval whistle.wav $LENGTH "0.5*(0.9+0.1*sin(2*PI*5*t))*(sin(2*PI*330*t)+0.1*sin(2*PI*660*t))"
sl_finish whistle.wav -18
