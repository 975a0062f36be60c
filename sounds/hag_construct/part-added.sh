#!/usr/bin/env bash
# A round done: the new part clicks into place with a little sparkle.
# check: duration=0.5..0.8 peak=-15..-1 loud=-21..-15 channels=1
source "$(dirname "${BASH_SOURCE[0]}")/../lib/soundlib.sh"
sl_begin "$@"

sl_eval click.wav 0.1 "0.5*min(1,(0.1-t)/0.02)*exp(-t/0.01)*(sin(2*PI*1400*t)+0.5*sin(2*PI*3100*t))"
sl_bell a.wav "$(sl_hz G6)" 0.45 0.12 0.8
sl_bell b.wav "$(sl_hz D7)" 0.4 0.1 0.8
sl_mix mix.wav click.wav@0@-8 a.wav@0.06@-4 b.wav@0.14@-6
sl_sox mix.wav out.wav reverb 30 50 40 trim 0 0.65 fade t 0 0.65 0.12
sl_finish out.wav -18
