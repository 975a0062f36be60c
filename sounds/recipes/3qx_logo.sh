#!/usr/bin/env bash
# Logo: a low boom and a rush of air, three bell notes rising through D minor, and a whispered
# "Gloam Manor" over a soft chord that fades out.
# check: duration=2..4 peak=-12..-3.8 loud=-19.5..-14.5 channels=1
source "$(dirname "${BASH_SOURCE[0]}")/../lib/soundlib.sh"
sl_begin "$@"

sl_eval boom.wav 2.5 "0.5*min(1,t/0.015)*min(1,(2.5-t)/0.3)*exp(-t/0.7)*(sin(2*PI*73.42*t)+0.3*sin(2*PI*146.83*t))"
sl_noise air_raw.wav 0.9 pink 3
sl_shape air_env.wav air_raw.wav "pow(sin(PI*t/0.9),2)"
sl_sox air_env.wav air.wav lowpass 1200 highpass 150

sl_bell b1.wav "$(sl_hz D5)" 2.4 0.55
sl_bell b2.wav "$(sl_hz F5)" 2.2 0.55
sl_bell b3.wav "$(sl_hz A5)" 2.4 0.6
sl_mix bells.wav b1.wav@0.15 b2.wav@0.45@-1 b3.wav@0.75@-1

# The chord: each note two slightly detuned sines, so it shimmers slowly.
for n in D4 F4 A4; do
  f=$(sl_hz "$n")
  sl_eval "pad_$n.wav" 2.6 "0.2*min(1,t/0.8)*min(1,(2.6-t)/1.2)*(sin(2*PI*($f-0.7)*t)+sin(2*PI*($f+0.7)*t))"
done
sl_mix pad.wav pad_D4.wav@0 pad_F4.wav@0@-2 pad_A4.wav@0@-3

espeak-ng -v en-gb+whisper -s 105 -p 25 -w voice_raw.wav "Gloam Manor"
sl_sox voice_raw.wav voice_low.wav rate "$SL_RATE" pitch -250 highpass 200 gain -n -6 reverb 45 50 60

# The whisper leads; the boom, air and chord sit well under the bells.
sl_level bells.wav bells_l.wav -20
sl_level boom.wav boom_l.wav -27
sl_level air.wav air_l.wav -33
sl_level pad.wav pad_l.wav -36
sl_level voice_low.wav voice.wav -19
sl_mix dry.wav boom_l.wav@0 air_l.wav@0 bells_l.wav@0 pad_l.wav@1.0
sl_sox dry.wav wet.wav reverb 50 50 80 pad 0 0.5
sl_mix logo.wav wet.wav@0 voice.wav@1.1
sl_sox logo.wav logo_cut.wav trim 0 3.2 fade t 0.005 3.2 0.7
sl_finish logo_cut.wav -16
