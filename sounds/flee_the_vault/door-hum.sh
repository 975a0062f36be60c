#!/usr/bin/env bash
# The way out: a low hum behind the vault's door and the thin whistle of air through its crack.
# Runs on into its own start; the game plays it from the door's place in the wall.
# check: duration=1.9..2.1 peak=-20..-1 loud=-22..-15 channels=1 loop=yes
source "$(dirname "${BASH_SOURCE[0]}")/../lib/soundlib.sh"
sl_begin "$@"

readonly LENGTH=2 FADE=0.3

# The hum: whole numbers of cycles in the loop (55 Hz and its harmonics, and a slow swell with
# the loop's period), so it joins its start exactly.
sl_eval hum.wav $LENGTH "0.3*(0.8+0.2*sin(2*PI*t/$LENGTH))*(sin(2*PI*55*t)+0.6*sin(2*PI*110*t)+0.35*sin(2*PI*165*t)+0.15*sin(2*PI*220*t))"
# The draught: noise in a narrow band around 900 Hz; the part made beyond the end is faded into
# the start.
sl_loop_noise draught.wav $LENGTH $FADE white 6271 0.5 780-1050
sl_level hum.wav hum_l.wav -22
sl_level draught.wav draught_l.wav -28
sl_mix mix.wav hum_l.wav@0 draught_l.wav@0
sl_finish mix.wav -18
