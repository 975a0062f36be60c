# shellcheck shell=bash
# Shared helpers of the sound recipes: scratch space, synthesis, mixing, levels and Opus encoding.
#
# A recipe is a bash script run as `recipe.sh OUT.opus`. It sources this file, calls sl_begin
# with its arguments, builds 32-bit float WAV files at 48 kHz in a private scratch folder (the
# working directory while it runs) and ends with sl_finish. Everything is deterministic: noise
# comes from seeded generators and sox runs in repeatable mode, so a rebuild gives the same file.

set -euo pipefail
shopt -s inherit_errexit

readonly SL_RATE=48000
# sox in repeatable mode (fixed random seed), writing 32-bit float. sox computes in fixed point
# and clips at full scale, so sl_soxrun turns any clipping into an error: keep headroom and let
# sl_finish set the final level.
SL_SOX=(sox -R -V2)
SL_F32=(-b 32 -e floating-point)
SL_FFMPEG=(ffmpeg -nostdin -hide_banner -loglevel error -y)

# sl_begin OUT.opus: remember the output and move into a scratch folder, removed on exit unless
# SL_KEEP is set (then its path is printed, for looking at the parts of a sound).
sl_begin() {
  if [[ $# -ne 1 || -z "$1" ]]; then
    echo "usage: $(basename "$0") OUT.opus" >&2
    exit 2
  fi
  SL_OUT=$(realpath -m -- "$1")
  SL_TMP=$(mktemp -d "${TMPDIR:-/tmp}/gloam-sound.XXXXXX")
  if [[ -n ${SL_KEEP:-} ]]; then
    echo "scratch folder: $SL_TMP" >&2
  else
    trap 'rm -rf -- "$SL_TMP"' EXIT
  fi
  cd "$SL_TMP"
}

# sl_graph OUT.wav GRAPH: render an ffmpeg filter graph whose final pad is labelled [out].
sl_graph() {
  "${SL_FFMPEG[@]}" -filter_complex "$2" -map "[out]" -ar "$SL_RATE" -c:a pcm_f32le "$1"
}

# sl_eval OUT.wav SECONDS EXPR: one channel per '|'-separated expression of t (seconds).
sl_eval() {
  sl_graph "$1" "aevalsrc=exprs='$3':s=$SL_RATE:d=$2[out]"
}

# sl_evals SECONDS OUT.wav=EXPR...: like sl_eval for several files of one length, rendered by a
# single ffmpeg (starting ffmpeg costs more than evaluating a short expression).
sl_evals() {
  local d=$1 part i=0 graph="" maps=()
  shift
  for part in "$@"; do
    i=$((i + 1))
    graph+="aevalsrc=exprs='${part#*=}':s=$SL_RATE:d=${d}[o$i];"
    maps+=(-map "[o$i]" -ar "$SL_RATE" -c:a pcm_f32le "${part%%=*}")
  done
  "${SL_FFMPEG[@]}" -filter_complex "${graph%;}" "${maps[@]}"
}

# sl_noise OUT.wav SECONDS COLOUR SEED [AMPLITUDE]: seeded noise (white, pink, brown, velvet...).
sl_noise() {
  sl_graph "$1" "anoisesrc=d=$2:c=$3:seed=$4:a=${5:-0.5}:r=${SL_RATE}[out]"
}

# sl_loop_noise OUT.wav SECONDS FADE COLOUR SEED AMPLITUDE BAND: seeded noise (see sl_noise) kept
# to BAND (LOW-HIGH in Hz), SECONDS long and seamless as a loop: FADE seconds more are made and
# the part beyond the end is faded into the start, so the noise runs on into itself.
sl_loop_noise() {
  local out=$1 length=$2 fade=$3
  sl_noise loop_raw.wav "$(awk -v l="$length" -v f="$fade" 'BEGIN { print l + f }')" "$4" "$5" "$6"
  sl_sox loop_raw.wav loop_band.wav sinc "$7"
  sl_sox loop_band.wav loop_head_in.wav trim 0 "$fade" fade q "$fade"
  sl_sox loop_band.wav loop_head_out.wav trim "$length" "$fade" fade q 0 "$fade" "$fade"
  sl_sox loop_band.wav loop_body.wav trim "$fade" \
    "$(awk -v l="$length" -v f="$fade" 'BEGIN { print l - f }')"
  sl_mix loop_head.wav loop_head_in.wav@0 loop_head_out.wav@0
  sl_soxrun loop_head.wav loop_body.wav "${SL_F32[@]}" "$out"
}

# sl_shape OUT.wav IN.wav EXPR: multiply a mono file by an envelope expression of t.
sl_shape() {
  local d
  d=$(sox --i -V1 -D "$2")
  sl_graph "$1" "amovie='$2'[a];aevalsrc=exprs='$3':s=$SL_RATE:d=${d}[e];[a][e]amultiply[out]"
}

# sl_soxrun ARG...: run sox; fail, showing its messages, if it fails or clips.
sl_soxrun() {
  local log
  if ! log=$("${SL_SOX[@]}" "$@" 2>&1) || grep -q "clipped" <<<"$log"; then
    echo "sox $*" >&2
    echo "$log" >&2
    return 1
  fi
}

# sl_sox IN.wav OUT.wav EFFECT...: run sox effects, writing float.
sl_sox() {
  local in=$1 out=$2
  shift 2
  sl_soxrun "$in" "${SL_F32[@]}" "$out" "$@"
}

# sl_mix OUT.wav FILE@OFFSET[@GAIN_DB]...: mix files, each delayed by OFFSET seconds and scaled.
# All inputs must have the same channel count; the result is as long as the longest part. The
# parts reach the mixer through pipes, so long mixes of many parts need no scratch space.
sl_mix() {
  local out=$1 part file offset gain
  shift
  local parts=()
  for part in "$@"; do
    IFS=@ read -r file offset gain <<<"$part"
    parts+=(-v 1 "|${SL_SOX[*]} $file -p pad ${offset:-0} gain ${gain:-0}")
  done
  if [[ ${#parts[@]} -eq 3 ]]; then
    sl_sox "${parts[2]}" "$out"
  else
    sl_soxrun -m "${parts[@]}" "${SL_F32[@]}" "$out"
  fi
}

# sl_pan IN.wav OUT.wav PAN: mono to stereo with constant power, PAN from -1 (left) to 1 (right).
sl_pan() {
  local l r
  read -r l r < <(awk -v p="$3" 'BEGIN { a = (p + 1) * atan2(1, 1); printf "%.6f %.6f\n", cos(a), sin(a) }')
  sl_sox "$1" "$2" remix "1v$l" "1v$r"
}

# sl_number WHAT VALUE: print VALUE if it is a number, else fail naming WHAT.
sl_number() {
  if [[ ! $2 =~ ^-?[0-9]+(\.[0-9]+)?$ ]]; then
    echo "sound recipe: could not measure the $1 (got '$2')" >&2
    return 1
  fi
  echo "$2"
}

# sl_peak FILE: the sample peak in dBFS of any file ffmpeg can read (Opus included).
sl_peak() {
  local v
  v=$("${SL_FFMPEG[@]}" -i "$1" -c:a pcm_f32le -f wav - |
    sox -V1 -t wav - -n stats 2>&1 | awk '/^Pk lev dB/ { print $4 }')
  sl_number "peak of $1" "$v"
}

# sl_loud FILE: loudest momentary loudness (EBU R128, 400 ms window) in LUFS. Padding lets a
# sound shorter than the window be measured too.
sl_loud() {
  local v
  v=$("${SL_FFMPEG[@]}" -loglevel info -nostats -i "$1" -af apad=pad_dur=0.4,ebur128 -f null - 2>&1 |
    awk 'match($0, /M: *-?[0-9.]+/) { x = substr($0, RSTART + 2, RLENGTH - 2) + 0; if (m == "" || x > m) m = x }
      END { if (m != "") printf "%.2f\n", m }')
  sl_number "loudness of $1" "$v"
}

# sl_encode IN.wav OUT.opus: 48 kHz Ogg Opus at 96 kbit/s. Constrained VBR, since free VBR
# spends far more on quiet, wide stereo; bit-exact so the bytes do not vary between runs.
sl_encode() {
  "${SL_FFMPEG[@]}" -i "$1" -map_metadata -1 -c:a libopus -b:a 96k -vbr constrained -ar "$SL_RATE" \
    -fflags +bitexact -flags:a +bitexact -f opus "$2"
}

# sl_level IN.wav OUT.wav LOUDNESS: scale IN so that its loudest moment is at LOUDNESS (LUFS),
# for balancing the layers of a sound against each other.
sl_level() {
  local loud
  loud=$(sl_loud "$1")
  sl_sox "$1" "$2" gain "$(awk -v t="$3" -v l="$loud" 'BEGIN { printf "%.3f", t - l }')"
}

# sl_finish IN.wav LOUDNESS: encode IN to the recipe's output at LOUDNESS (loudest momentary,
# LUFS, as heard), or lower where that would push the peak over the ceiling.
#
# Levels are set for what the speakers get: the engine spreads a mono file over both speakers at
# -3 dB each and plays a stereo file at +3 dB. So a stereo file is made 3 LU quieter than its
# target and peaks at most at -4 dBFS (-1 dBFS heard); a mono file peaks at most at -1 dBFS.
# Lossy coding moves peaks by a few tenths of a decibel, so the encoded peak is measured and the
# gain lowered until it is under the ceiling.
sl_finish() {
  local in=$1 target=$2 ceiling=-1 loud peak gain got try
  if [[ $(sox --i -V1 -c "$in") -gt 1 ]]; then
    ceiling=-4
    target=$(awk -v t="$target" 'BEGIN { print t - 3.01 }')
  fi
  loud=$(sl_loud "$in")
  peak=$(sl_peak "$in")
  gain=$(awk -v t="$target" -v l="$loud" -v c="$ceiling" -v p="$peak" \
    'BEGIN { g = t - l; if (c - p < g) g = c - p; printf "%.3f", g }')
  for try in 1 2 3 4 5; do
    sl_sox "$in" finish.wav gain "$gain"
    sl_encode finish.wav finish.opus
    got=$(sl_peak finish.opus)
    awk -v p="$got" -v c="$ceiling" 'BEGIN { exit !(p <= c + 0.01) }' && break
    if [[ $try == 5 ]]; then
      echo "sound recipe: encoded peak $got dBFS stays over $ceiling dBFS" >&2
      return 1
    fi
    gain=$(awk -v g="$gain" -v p="$got" -v c="$ceiling" 'BEGIN { printf "%.3f", g - (p - c) - 0.05 }')
  done
  mkdir -p "$(dirname "$SL_OUT")"
  mv -f finish.opus "$SL_OUT"
}

# sl_bell_expr FREQ SECONDS DECAY [BRIGHTNESS]: expression of a struck bell or music-box tine.
# The upper partials (the last one slightly inharmonic, for shimmer) die away faster than the
# fundamental; BRIGHTNESS (default 1) scales them. Short ramps at both ends keep edges clean.
# The peak stays below 0.9.
sl_bell_expr() {
  local f=$1 d=$2 tau=$3 b=${4:-1}
  echo "0.5*min(1,t/0.003)*min(1,($d-t)/0.04)*exp(-t/$tau)*(sin(2*PI*$f*t)+$b*(0.45*exp(-t/($tau*0.4))*sin(2*PI*2*$f*t)+0.2*exp(-t/($tau*0.2))*sin(2*PI*3*$f*t)+0.1*exp(-t/($tau*0.1))*sin(2*PI*5.43*$f*t)))"
}

# sl_bell OUT.wav FREQ SECONDS DECAY [BRIGHTNESS]: render one bell (see sl_bell_expr).
sl_bell() {
  sl_eval "$1" "$3" "$(sl_bell_expr "$2" "$3" "$4" "${5:-1}")"
}

# sl_hz NOTE: frequency of a note name such as A4, C#5 or Eb3 (equal temperament, A4 = 440 Hz).
sl_hz() {
  awk -v n="$1" 'BEGIN {
    split("C C# D D# E F F# G G# A A# B", names, " ")
    for (i = 1; i <= 12; i++) semis[names[i]] = i - 1
    semis["Db"] = 1; semis["Eb"] = 3; semis["Gb"] = 6; semis["Ab"] = 8; semis["Bb"] = 10
    name = substr(n, 1, length(n) - 1); octave = substr(n, length(n))
    if (!(name in semis) || octave !~ /^[0-9]$/) { print "sound recipe: no such note: " n > "/dev/stderr"; exit 1 }
    s = semis[name] + 12 * (octave + 1) - 69
    printf "%.4f\n", 440 * exp(log(2) * s / 12)
  }'
}

# sl_walk OUT.wav STEP_FUNCTION: six footsteps walking in from the left towards the centre,
# growing nearer and louder, the last one short as the walker stops; the result is stereo.
# STEP_FUNCTION I RATIO SEED prints an ffmpeg filter graph fragment for step I whose output
# pad is [sI]: one mono step, starting at its time 0. RATIO (near 1) and SEED vary each step
# so that no two sound alike; labels inside the fragment must end in I to stay unique.
sl_walk() {
  local out=$1 step=$2 i l r graph="" mix=""
  local times=(0.08 0.60 1.11 1.63 2.12 2.58)
  local gains=(-6 -4.5 -3.2 -2 -0.9 0)
  local ratios=(1.00 0.96 1.03 0.98 1.02 0.97)
  for i in "${!times[@]}"; do
    # From 0.45 left to the centre, each foot a little to its own side.
    read -r l r < <(awk -v i="$i" 'BEGIN { p = -0.45 * (1 - i / 5) + (i % 2 ? 0.06 : -0.06)
      a = (p + 1) * atan2(1, 1); printf "%.4f %.4f\n", cos(a), sin(a) }')
    graph+="$("$step" "$i" "${ratios[$i]}" $((7919 * (i + 1))));"
    graph+="[s$i]adelay=delays=$(awk -v t="${times[$i]}" 'BEGIN { print t * 1000 }'):all=1,volume=${gains[$i]}dB,"
    graph+="pan=stereo|c0=$l*c0|c1=$r*c0[p$i];"
    mix+="[p$i]"
  done
  sl_graph "$out" "$graph${mix}amix=inputs=${#times[@]}:normalize=0:duration=longest[out]"
}
