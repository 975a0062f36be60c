#!/usr/bin/env bash
# Menu select: a bright two-note chime rising a fifth. The menu waits for it, so it stays short.
# check: duration=0.3..0.6 peak=-12..-3.8 loud=-17.5..-14.5 channels=1
source "$(dirname "${BASH_SOURCE[0]}")/../lib/soundlib.sh"
sl_begin "$@"

sl_bell low.wav "$(sl_hz A5)" 0.45 0.16 1.2
sl_bell high.wav "$(sl_hz E6)" 0.39 0.14 1.2
sl_mix chime.wav low.wav@0@-2 high.wav@0.06
# A little air around it, then a quick tail so it ends by 0.45 s.
sl_sox chime.wav room.wav highpass 400 gain -6 reverb 25 50 30 trim 0 0.45 fade t 0 0.45 0.12
sl_finish room.wav -16
