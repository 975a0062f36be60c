#!/usr/bin/env bash
# Menu select: a crisp two-note chime rising a fifth, the second note struck right on the first.
# The menu waits for it before the next screen speaks, so the whole cue is over in about 0.11 s.
# check: duration=0.08..0.13 peak=-12..-3.8 loud=-20..-14.5 channels=1
source "$(dirname "${BASH_SOURCE[0]}")/../lib/soundlib.sh"
sl_begin "$@"

sl_bell low.wav "$(sl_hz A5)" 0.11 0.05 1.2
sl_bell high.wav "$(sl_hz E6)" 0.08 0.045 1.2
sl_mix chime.wav low.wav@0@-2 high.wav@0.03
# A touch of air, cut with a quick fade so it ends by 0.11 s.
sl_sox chime.wav room.wav highpass 400 gain -6 reverb 15 50 20 trim 0 0.11 fade t 0 0.11 0.03
sl_finish room.wav -16
