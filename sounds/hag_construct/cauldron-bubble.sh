#!/usr/bin/env bash
# The hag's cauldron (the left arrow): thick bubbles popping and the note E5.
# check: duration=0.5..0.7 peak=-12..-1 loud=-19..-13 channels=1
source "$(dirname "${BASH_SOURCE[0]}")/../lib/soundlib.sh"
sl_begin "$@"

readonly D=0.6
bubble() {
  echo "gte(t,$1)*lt(t,$1+0.06)*sin(PI*(t-$1)/0.06)*sin(2*PI*($2*(t-$1)+$2*6*(t-$1)*(t-$1)))"
}
sl_eval bubbles.wav $D "0.4*($(bubble 0.0 300)+$(bubble 0.08 420)+$(bubble 0.15 260)+$(bubble 0.24 380)+$(bubble 0.33 310)+$(bubble 0.42 450))"
f=$(sl_hz E5)
sl_eval note.wav $D "0.5*min(1,t/0.01)*min(1,($D-t)/0.08)*exp(-t/0.25)*(sin(2*PI*$f*t)+0.4*sin(4*PI*$f*t)*exp(-t/0.1))"
sl_level bubbles.wav bubbles_l.wav -23
sl_level note.wav note_l.wav -20
sl_mix mix.wav bubbles_l.wav@0 note_l.wav@0.02
sl_sox mix.wav out.wav reverb 30 50 30 trim 0 $D fade t 0 $D 0.1
sl_finish out.wav -16
