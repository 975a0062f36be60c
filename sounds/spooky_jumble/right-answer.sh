#!/usr/bin/env bash
# A right answer: three bells rising, C, E and G.
# check: duration=0.7..1 peak=-12..-1 loud=-19..-13 channels=1
source "$(dirname "${BASH_SOURCE[0]}")/../lib/soundlib.sh"
sl_begin "$@"

sl_bell c.wav "$(sl_hz C6)" 0.5 0.14 1.1
sl_bell e.wav "$(sl_hz E6)" 0.5 0.14 1.1
sl_bell g.wav "$(sl_hz G6)" 0.6 0.18 1.1
sl_mix bells.wav c.wav@0@-2 e.wav@0.09@-1 g.wav@0.18
sl_sox bells.wav out.wav reverb 25 50 30 trim 0 0.85 fade t 0 0.85 0.15
sl_finish out.wav -16
