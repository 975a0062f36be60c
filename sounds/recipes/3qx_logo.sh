#!/usr/bin/env bash
# Logo: a low boom and a rush of air, three bell notes rising through D minor, and a whispered
# "Gloam Manor" over a soft chord. Then a clear voice tells a newcomer that Enter skips to the
# main menu, over slow chords and music-box notes that carry on for as long as the logo waits
# for a key (the main menu comes by itself after 23 s), with the hint once more half way.
# check: duration=22..22.9 peak=-12..-3.8 loud=-19.5..-14.5 channels=1 gap=1
source "$(dirname "${BASH_SOURCE[0]}")/../lib/soundlib.sh"
sl_begin "$@"

readonly LENGTH=22.6 BED_START=2.6 CHORD_SECONDS=5

# --- the sting: the first 3.2 s -------------------------------------------------------------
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

espeak-ng -v en-gb+whisper -s 105 -p 25 -w whisper_raw.wav "Gloam Manor"
sl_sox whisper_raw.wav whisper_low.wav rate "$SL_RATE" pitch -250 highpass 200 gain -n -6 reverb 45 50 60

sl_level bells.wav bells_l.wav -20
sl_level boom.wav boom_l.wav -27
sl_level air.wav air_l.wav -33
sl_level pad.wav pad_l.wav -36
sl_level whisper_low.wav whisper.wav -19
sl_mix dry.wav boom_l.wav@0 air_l.wav@0 bells_l.wav@0 pad_l.wav@1.0
sl_sox dry.wav wet.wav reverb 50 50 80 pad 0 0.5
sl_mix sting.wav wet.wav@0 whisper.wav@1.1
sl_sox sting.wav sting_cut.wav trim 0 3.2 fade t 0.005 3.2 0.7

# --- the bed: slow chords and music-box notes until the main menu ----------------------------
# Four chords of D minor (i, VI, iv, V), each rising over 1.5 s and dying into the next, so the
# bed never falls silent; a tine of the chord on every second.
chords=("D4 F4 A4" "Bb3 D4 F4" "G3 Bb3 D4" "A3 C#4 E4")
tunes=("D5 A5 F5 A5 D6" "D5 F5 Bb5 F5 D5" "G4 D5 Bb4 D5 G5" "A4 E5 C#5 E5 A5")
bed_parts=() tine_parts=()
for i in "${!chords[@]}"; do
  at=$(awk -v s="$BED_START" -v i="$i" -v c="$CHORD_SECONDS" 'BEGIN { print s + i * c }')
  for n in ${chords[$i]}; do
    if [[ ! -f "bed_$n.wav" ]]; then
      read -r lo hi < <(awk -v f="$(sl_hz "$n")" 'BEGIN { printf "%.4f %.4f\n", f - 0.4, f + 0.4 }')
      sl_soxrun -n -c 1 -r "$SL_RATE" "${SL_F32[@]}" "bed_$n.wav" \
        synth 7 triangle "$lo" triangle mix "$hi" lowpass 800 fade h 1.5 7 2.5 gain -22
    fi
    bed_parts+=("bed_$n.wav@$at")
  done
  beat=0
  for n in ${tunes[$i]}; do
    [[ -f "tine_$n.wav" ]] || sl_bell "tine_$n.wav" "$(sl_hz "$n")" 2 0.5 0.6
    tine_parts+=("tine_$n.wav@$(awk -v a="$at" -v b="$beat" 'BEGIN { print a + 0.4 + b }')@$((beat == 0 ? -4 : -7))")
    beat=$((beat + 1))
  done
done
sl_mix chords.wav "${bed_parts[@]}"
sl_mix tines.wav "${tine_parts[@]}"
sl_noise wind_raw.wav "$LENGTH" brown 11
sl_sox wind_raw.wav wind.wav lowpass 500 highpass 60

# --- the words: what the player can do, said plainly -----------------------------------------
espeak-ng -v en-gb -s 150 -p 45 -w hint1_raw.wav "Welcome to Gloam Manor. Press Enter to skip to the main menu."
espeak-ng -v en-gb -s 150 -p 45 -w hint2_raw.wav "Press Enter at any time to go to the main menu."
for h in hint1 hint2; do
  sl_sox "${h}_raw.wav" "${h}_r.wav" rate "$SL_RATE" highpass 120 gain -n -6 reverb 15 50 30
  sl_level "${h}_r.wav" "$h.wav" -18
done

# The voice leads; the bed sits well under it.
sl_level chords.wav chords_l.wav -33
sl_level tines.wav tines_l.wav -27
sl_level wind.wav wind_l.wav -42
sl_mix bed.wav chords_l.wav@0 tines_l.wav@0
sl_sox bed.wav bed_wet.wav reverb 50 50 80
sl_mix logo.wav sting_cut.wav@0 bed_wet.wav@0 wind_l.wav@0 hint1.wav@3.4 hint2.wav@13.2
sl_sox logo.wav logo_cut.wav trim 0 "$LENGTH" fade t 0.005 "$LENGTH" 1.5
sl_finish logo_cut.wav -16
