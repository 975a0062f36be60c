#!/usr/bin/env bash
# The bottle: a breathy tone as if someone blew across its neck, 330 Hz at normal speed. The
# game plays it from the bottle's place and raises its pitch with the bottle's distance. Runs on
# into its own start.
# check: duration=0.9..1.1 peak=-20..-1 loud=-21..-15 channels=1 loop=yes
source "$(dirname "${BASH_SOURCE[0]}")/../lib/soundlib.sh"
sl_begin "$@"

readonly LENGTH=1 FADE=0.2

# The tone: whole numbers of cycles in the loop, with a slow waver of the loop's period.
sl_eval tone.wav $LENGTH "0.4*(0.85+0.15*sin(2*PI*2*t))*(sin(2*PI*330*t)+0.25*sin(2*PI*660*t)+0.08*sin(2*PI*990*t))"
# Breath across the neck: noise in a band around the tone, faded beyond the end into the start.
sl_loop_noise breath.wav $LENGTH $FADE white 9341 0.5 250-1600
sl_level tone.wav tone_l.wav -20
sl_level breath.wav breath_l.wav -32
sl_mix mix.wav tone_l.wav@0 breath_l.wav@0
sl_finish mix.wav -18
