#!/usr/bin/env bash
# The hag's hat (the up arrow): a soft puff of cloth and the highest of the four notes, C6.
# check: duration=0.5..0.7 peak=-12..-1 loud=-19..-13 channels=1
source "$(dirname "${BASH_SOURCE[0]}")/../lib/soundlib.sh"
sl_begin "$@"

readonly D=0.6
sl_noise noise.wav $D pink 1301 0.5
sl_shape puff_raw.wav noise.wav "min(1,t/0.015)*exp(-t/0.07)"
sl_sox puff_raw.wav puff.wav sinc 200-2000
sl_bell note.wav "$(sl_hz C6)" $D 0.2 1.2
sl_level puff.wav puff_l.wav -24
sl_level note.wav note_l.wav -20
sl_mix mix.wav puff_l.wav@0 note_l.wav@0.02
sl_sox mix.wav out.wav reverb 25 50 30 trim 0 $D fade t 0 $D 0.1
sl_finish out.wav -16
