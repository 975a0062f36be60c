#!/usr/bin/env bash
# The toss over with a ring on the bottle: a jaunty fairground flourish of bells.
# check: duration=1.3..1.8 peak=-12..-1 loud=-19..-13 channels=1
source "$(dirname "${BASH_SOURCE[0]}")/../lib/soundlib.sh"
sl_begin "$@"

parts=()
at=0
for note in G5 C6 E6 G6; do
  sl_bell "b_$note.wav" "$(sl_hz "$note")" 0.6 0.15 1.2
  parts+=("b_$note.wav@$at@-8")
  at=$(awk -v a="$at" 'BEGIN { print a + 0.11 }')
done
sl_bell last_c.wav "$(sl_hz C6)" 1.1 0.4 1
sl_bell last_e.wav "$(sl_hz E6)" 1.1 0.4 1
sl_bell last_g.wav "$(sl_hz G6)" 1.1 0.4 1
parts+=("last_c.wav@0.5@-10" "last_e.wav@0.5@-10" "last_g.wav@0.5@-10")
sl_mix run.wav "${parts[@]}"
sl_sox run.wav out.wav reverb 35 50 40 trim 0 1.6 fade t 0 1.6 0.3
sl_finish out.wav -16
