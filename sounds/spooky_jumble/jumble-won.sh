#!/usr/bin/env bash
# The round won: a run of bells up the scale ending on a held chord.
# check: duration=1.3..1.8 peak=-12..-1 loud=-19..-13 channels=1
source "$(dirname "${BASH_SOURCE[0]}")/../lib/soundlib.sh"
sl_begin "$@"

parts=()
at=0
for note in C5 E5 G5 C6 E6; do
  sl_bell "b_$note.wav" "$(sl_hz "$note")" 1.1 0.3 1
  parts+=("b_$note.wav@$at@-9")
  at=$(awk -v a="$at" 'BEGIN { print a + 0.08 }')
done
sl_bell top.wav "$(sl_hz G6)" 1.2 0.4 1
parts+=("top.wav@0.42@-6")
sl_mix run.wav "${parts[@]}"
sl_sox run.wav out.wav reverb 40 50 50 trim 0 1.6 fade t 0 1.6 0.3
sl_finish out.wav -16
