#!/usr/bin/env bash
# Menu music: a slow music-box waltz in A minor over a soft shimmering pad, a quiet bass and a
# faint wind. 24 s (8 bars of 3/4 at 60 bpm, Am F Dm E); the last bar leads back into the first
# and the ringing end is folded into the start, so it runs on seamlessly when played again. The
# game loops it under its menus for as long as the player stays: kept short, it decodes quickly
# and holds about 4 MB as played (16-bit stereo at 44.1 kHz).
# check: duration=22..26 peak=-24..-0.8 loud=-24..-20 channels=2 loop=yes
source "$(dirname "${BASH_SOURCE[0]}")/../lib/soundlib.sh"
sl_begin "$@"

readonly LENGTH=24 CHORD_SECONDS=6

# One chord per two bars: three pad notes and the bass root.
chords=(
  "A3 C4 E4 A2" "A3 C4 F4 F2" "A3 D4 F4 D2" "G#3 B3 E4 E2"
)
# The tune, one line per chord: six beats, "." where the previous note rings on. The last bar
# falls to G#4, the leading note of the A4 that opens the tune again.
melody=(
  "A4 C5 E5 A5 . E5" "F5 . E5 C5 . A4" "D5 F5 A5 G#5 . F5" "E5 . . B4 . G#4"
)

# Pad: soft triangle waves, detuned apart in the two channels so the chord shimmers slowly,
# rising over 2 s and dying over 2.5 s into the next chord.
pad_parts=() bass_parts=() roots=()
for i in "${!chords[@]}"; do
  read -r n1 n2 n3 root <<<"${chords[$i]}"
  at=$((i * CHORD_SECONDS))
  for n in "$n1" "$n2" "$n3"; do
    if [[ ! -f "pad_$n.wav" ]]; then
      read -r lo hi < <(awk -v f="$(sl_hz "$n")" 'BEGIN { printf "%.4f %.4f\n", f - 0.35, f + 0.35 }')
      sl_soxrun -n -c 2 -r "$SL_RATE" "${SL_F32[@]}" "pad_$n.wav" \
        synth 8.5 triangle "$lo" triangle "$hi" lowpass 900 fade h 2 8.5 2.5 gain -20
    fi
    pad_parts+=("pad_$n.wav@$at")
  done
  bass_parts+=("bass_$root.wav@$at")
  roots+=("$root")
done

# Bass: one soft low note per chord, fading slowly.
bass_exprs=()
for root in $(printf '%s\n' "${roots[@]}" | sort -u); do
  f=$(sl_hz "$root")
  bass_exprs+=("bass_m_$root.wav=0.3*min(1,t/0.25)*min(1,(6.5-t)/0.8)*exp(-t/3)*(sin(2*PI*$f*t)+0.25*sin(4*PI*$f*t))")
done
sl_evals 6.5 "${bass_exprs[@]}"
for root in $(printf '%s\n' "${roots[@]}" | sort -u); do
  sl_pan "bass_m_$root.wav" "bass_$root.wav" 0
done

# Tune: music-box tines, placed left to right by pitch like the keys of a piano; the first beat
# of each bar a little stronger.
tune_parts=() tines=()
beat=0
for line in "${melody[@]}"; do
  for n in $line; do
    if [[ $n != . ]]; then
      tune_parts+=("tine_$n.wav@$beat@$((beat % 3 == 0 ? -6 : -9))")
      tines+=("$n")
    fi
    beat=$((beat + 1))
  done
done
mapfile -t tines < <(printf '%s\n' "${tines[@]}" | sort -u)
tine_exprs=()
for n in "${tines[@]}"; do
  tine_exprs+=("tine_m_$n.wav=$(sl_bell_expr "$(sl_hz "$n")" 2.6 0.8 0.8)")
done
sl_evals 2.6 "${tine_exprs[@]}"
for n in "${tines[@]}"; do
  sl_pan "tine_m_$n.wav" "tine_$n.wav" "$(awk -v f="$(sl_hz "$n")" 'BEGIN { printf "%.3f", log(f / 659.26) / log(2) * 0.3 }')"
done

sl_mix tune_raw.wav "${tune_parts[@]}"
sl_mix pad_raw.wav "${pad_parts[@]}"
sl_mix bass_raw.wav "${bass_parts[@]}"
sl_level tune_raw.wav tune.wav -20
sl_level pad_raw.wav pad.wav -26
sl_level bass_raw.wav bass.wav -29

# Everything rings on past the end; the part after LENGTH is added onto the start, which is
# exactly what is heard when the music plays again straight after itself.
sl_mix tonal.wav tune.wav@0 pad.wav@0 bass.wav@0
sl_sox tonal.wav tonal_wet.wav pad 0 6 reverb 70 50 100 100 20
sl_sox tonal_wet.wav body.wav trim 0 "$LENGTH"
sl_sox tonal_wet.wav ring.wav trim "$LENGTH"
sl_mix tonal_loop.wav body.wav@0 ring.wav@0

# Wind: band-limited noise swelling on a 12 s cycle. Noise does not ring on, so its loop point is
# an equal-power crossfade from the material beyond the end into the start.
sl_noise wind_l.wav $((LENGTH + 4)) pink 1031 0.5
sl_noise wind_r.wav $((LENGTH + 4)) pink 2063 0.5
sl_graph wind_raw.wav "amovie=wind_l.wav[l];amovie=wind_r.wav[r];[l][r]join=inputs=2:channel_layout=stereo[j];aevalsrc=exprs='0.55+0.45*sin(2*PI*t/12)|0.55+0.45*sin(2*PI*t/12+1.5)':s=$SL_RATE:d=$((LENGTH + 4))[e];[j][e]amultiply[out]"
sl_sox wind_raw.wav wind_band.wav sinc 250-900
sl_sox wind_band.wav wind_in.wav trim 0 4 fade q 4
sl_sox wind_band.wav wind_out.wav trim "$LENGTH" 4 fade q 0 4 4
sl_sox wind_band.wav wind_body.wav trim 4 $((LENGTH - 4))
sl_mix wind_head.wav wind_in.wav@0 wind_out.wav@0
sl_soxrun wind_head.wav wind_body.wav "${SL_F32[@]}" wind_joined.wav
sl_level wind_joined.wav wind.wav -38

sl_mix music.wav tonal_loop.wav@0 wind.wav@0
sl_finish music.wav -22
