#!/usr/bin/env bash
# The hag complete: her shrill, trembling cackle echoing in the yard.
# check: duration=1.5..3.5 peak=-12..-1 loud=-19..-13 channels=1
source "$(dirname "${BASH_SOURCE[0]}")/../lib/soundlib.sh"
sl_begin "$@"

espeak-ng -v en+f4 -p 99 -s 230 -a 120 -w voice.wav "hee hee hee, ha ha ha haaa"
sl_sox voice.wav raw.wav rate $SL_RATE
sl_sox raw.wav shrill.wav pitch 300 tremolo 9 45 highpass 250 reverb 45 50 60 pad 0 0.3
sl_finish shrill.wav -16
