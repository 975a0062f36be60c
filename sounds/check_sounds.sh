#!/usr/bin/env bash
# Verifies built sounds against the bounds their recipes state, and prints a table of levels.
#
#   check_sounds.sh DIR [RECIPES]
#
# DIR is the game's sounds folder (GAME_DIR/sounds), not the game folder GAME_DIR itself nor one
# game's folder GAME_DIR/sounds/GAME: given either, it says so and stops with status 2. RECIPES is the source sounds folder
# (default: the folder holding this script): RECIPES/recipes/NAME.sh makes DIR/NAME.opus and
# RECIPES/GAME/NAME.sh makes DIR/GAME/NAME.opus. A recipe states its bounds in one comment line:
#
#   # check: duration=2..4 peak=-9..-0.8 loud=-19.5..-14.5 channels=1 loop=yes
#
# duration in seconds; peak (dBFS) and loud (the loudest momentary loudness, EBU R128 400 ms
# window, in LUFS) are taken as the engine plays the file: it spreads a mono file over both
# speakers at -3 dB each and plays a stereo file at +3 dB, so a stereo file needs 6 dB less peak
# than a mono one for the same level at the speakers, and its loudness counts 3 LU higher.
# loop=yes asks that the file runs on into its own start without a jump and without fading out.
# gap=SECONDS bounds the longest stretch of silence (every sample below -50 dBFS) in the file, for
# sounds that must keep the player company.
# The table shows both the file's own levels and the heard ones. Files without a recipe are
# still checked for being Ogg Opus at 48 kHz and not clipping when played.
# Exit status: 0 when every file passes, 1 when any fails, 2 on bad usage.

set -uo pipefail

if [[ $# -lt 1 || $# -gt 2 ]]; then
  echo "usage: $(basename "$0") DIR [RECIPES]" >&2
  exit 2
fi
dir=${1%/}
root=${2:-$(dirname "$(realpath "$0")")}
if [[ ! -d $dir ]]; then
  echo "check_sounds: no such folder: $dir" >&2
  exit 2
fi

# Two easy mistakes, told plainly rather than as a table of missing files: the game folder given
# instead of its sounds folder, and the sounds folder of one game instead of the one above it.
if [[ -d $dir/sounds && ! -d $dir/recipes ]]; then
  echo "check_sounds: $dir is a game folder, not a sounds folder: give its sounds folder," \
    "check_sounds.sh $dir/sounds" >&2
  exit 2
fi
one_game=$(basename "$(realpath "$dir")")
if [[ $one_game != recipes && $one_game != lib && -d $root/$one_game ]] &&
  ! compgen -G "$dir/*/" >/dev/null; then
  echo "check_sounds: $dir holds the sounds of one game ($one_game), not the whole sounds" \
    "folder: give the folder above it, check_sounds.sh $(dirname "$dir"), which checks" \
    "every game's sounds, $one_game's among them" >&2
  exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/check-sounds.XXXXXX")
trap 'rm -rf -- "$work"' EXIT

# Map each expected output (relative to DIR) to its recipe.
declare -A recipe_of=()
for r in "$root"/recipes/*.sh; do
  [[ -e $r ]] && recipe_of["$(basename "$r" .sh).opus"]=$r
done
for g in "$root"/*/; do
  game=$(basename "$g")
  [[ $game == recipes || $game == lib ]] && continue
  for r in "$g"*.sh; do
    [[ -e $r ]] && recipe_of["$game/$(basename "$r" .sh).opus"]=$r
  done
done

# in_range VALUE LO HI
in_range() { awk -v v="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(v != "" && v + 0 >= lo + 0 && v + 0 <= hi + 0) }'; }

# sox_stat FILE.wav NAME [sox effects...]: one figure from sox stats (Overall column).
sox_stat() {
  local f=$1 name=$2
  shift 2
  sox -V1 "$f" -n "$@" stats 2>&1 | awk -v k="$name" 'index($0, k) == 1 { print $(split(k, w, " ") + 1); exit }'
}

# longest_silence FILE.wav SECONDS: the longest run of samples all below -50 dBFS, in seconds
# (a silence still open at the end lasts to the end).
longest_silence() {
  ffmpeg -nostdin -hide_banner -nostats -i "$1" -af silencedetect=noise=-50dB:duration=0.05 \
    -f null - 2>&1 | awk -v total="$2" '
    /silence_start:/ { start = $NF + 0; open = 1 }
    /silence_end:/ { split($0, a, "silence_duration: "); d = a[2] + 0; if (d > m) m = d; open = 0 }
    END { if (open && total - start > m) m = total - start; printf "%.2f", m + 0 }'
}

failures=0
rows=()
fmt="%-32s %2s %7s %7s %7s %7s  %7s %7s  %s\n"

check_file() {
  local rel=$1 f="$dir/$1" recipe=${recipe_of[$1]:-}
  local problems=() notes=()
  local info codec rate chans fmtname dur peak rms loud heard_pk heard_loud seam=""

  info=$(ffprobe -v error -select_streams a:0 -show_entries stream=codec_name,sample_rate,channels \
    -show_entries format=format_name -of default=noprint_wrappers=1 "$f" 2>/dev/null)
  codec=$(sed -n 's/^codec_name=//p' <<<"$info")
  rate=$(sed -n 's/^sample_rate=//p' <<<"$info")
  chans=$(sed -n 's/^channels=//p' <<<"$info")
  fmtname=$(sed -n 's/^format_name=//p' <<<"$info")
  if [[ $fmtname != ogg || $codec != opus ]]; then
    problems+=("not Ogg Opus (${fmtname:-unreadable}/${codec:-none})")
    rows+=("$(printf "$fmt" "$rel" "-" "-" "-" "-" "-" "-" "-" "FAIL: ${problems[*]}")")
    failures=$((failures + 1))
    return
  fi
  [[ $rate == 48000 ]] || problems+=("sample rate $rate, not 48000")

  local wav="$work/decoded.wav"
  if ! ffmpeg -nostdin -v error -y -i "$f" -c:a pcm_f32le "$wav"; then
    rows+=("$(printf "$fmt" "$rel" "$chans" "-" "-" "-" "-" "-" "-" "FAIL: does not decode")")
    failures=$((failures + 1))
    return
  fi
  dur=$(sox --i -V1 -D "$wav")
  peak=$(sox_stat "$wav" "Pk lev dB")
  rms=$(sox_stat "$wav" "RMS lev dB")
  # Padding lets sounds shorter than the 400 ms window be measured too.
  loud=$(ffmpeg -nostdin -hide_banner -nostats -i "$wav" -af apad=pad_dur=0.4,ebur128 -f null - 2>&1 |
    awk 'match($0, /M: *-?[0-9.]+/) { v = substr($0, RSTART + 2, RLENGTH - 2) + 0; if (m == "" || v > m) m = v }
      END { printf "%.1f", m }')
  read -r heard_pk heard_loud < <(awk -v p="$peak" -v l="$loud" -v c="$chans" \
    'BEGIN { printf "%.1f %.1f\n", p + (c > 1 ? 3.01 : -3.01), l + (c > 1 ? 3.01 : 0) }')

  if [[ -z $recipe ]]; then
    notes+=("no recipe")
    in_range "$heard_pk" -200 -0.1 || problems+=("heard peak $heard_pk dBFS clips")
  else
    local bounds tok key val lo hi
    bounds=$(grep -m1 '^# check:' "$recipe" | sed 's/^# check://')
    [[ -n $bounds ]] || problems+=("recipe states no bounds")
    for tok in $bounds; do
      key=${tok%%=*} val=${tok#*=} lo=${val%%..*} hi=${val#*..}
      case $key in
        duration) in_range "$dur" "$lo" "$hi" || problems+=("duration $dur s not in $lo..$hi") ;;
        peak) in_range "$heard_pk" "$lo" "$hi" || problems+=("heard peak $heard_pk dBFS not in $lo..$hi") ;;
        loud) in_range "$heard_loud" "$lo" "$hi" || problems+=("heard loudness $heard_loud LUFS not in $lo..$hi") ;;
        channels) [[ $chans == "$val" ]] || problems+=("$chans channels, not $val") ;;
        loop)
          # Played again straight after itself: no step from the last sample to the first, and
          # no fade into silence before the restart (last half second near the overall level).
          local tail jump
          tail=$(sox_stat "$wav" "RMS lev dB" trim -0.5)
          jump=$(paste <(sox -V1 "$wav" -t dat - trim -1s | awk '!/^;/ { $1 = ""; print }') \
            <(sox -V1 "$wav" -t dat - trim 0 1s | awk '!/^;/ { $1 = ""; print }') |
            awk '{ n = NF / 2; m = 0; for (i = 1; i <= n; i++) { d = $i - $(i + n); if (d < 0) d = -d; if (d > m) m = d } printf "%.4f", m }')
          seam=$(awk -v r="$rms" -v t="$tail" 'BEGIN { printf "%.1f", t - r }')
          notes+=("seam: last 0.5 s at $seam dB, sample step $jump")
          in_range "$seam" -10 100 || problems+=("fades out before the loop point ($seam dB)")
          in_range "$jump" 0 0.02 || problems+=("loop point jumps by $jump")
          ;;
        gap)
          local longest
          longest=$(longest_silence "$wav" "$dur")
          notes+=("longest silence $longest s")
          in_range "$longest" 0 "$val" || problems+=("silent for $longest s, more than $val")
          ;;
        *) problems+=("unknown bound '$key'") ;;
      esac
    done
  fi

  local verdict="ok"
  if [[ ${#problems[@]} -gt 0 ]]; then
    verdict="FAIL: $(IFS=';'; echo "${problems[*]}")"
    failures=$((failures + 1))
  fi
  [[ ${#notes[@]} -gt 0 ]] && verdict="$verdict ($(IFS=';'; echo "${notes[*]}"))"
  rows+=("$(printf "$fmt" "$rel" "$chans" "$(printf %.3f "$dur")" "$peak" "$rms" "$loud" "$heard_pk" "$heard_loud" "$verdict")")
}

mapfile -t found < <(cd "$dir" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
declare -A seen=()
for rel in "${found[@]}"; do
  seen["$rel"]=1
  check_file "$rel"
done
for rel in $(printf '%s\n' "${!recipe_of[@]}" | LC_ALL=C sort); do
  if [[ -z ${seen[$rel]:-} ]]; then
    rows+=("$(printf "$fmt" "$rel" "-" "-" "-" "-" "-" "-" "-" "FAIL: missing (recipe ${recipe_of[$rel]#"$root"/})")")
    failures=$((failures + 1))
  fi
done

printf "$fmt" "" "" "" "" "" "" "heard:" "" ""
printf "$fmt" "sound" "ch" "seconds" "peak" "rms" "loud" "peak" "loud" "result"
printf "$fmt" "" "" "" "dBFS" "dBFS" "LUFS" "dBFS" "LUFS" ""
printf '%s\n' "${rows[@]}"
if [[ $failures -gt 0 ]]; then
  echo "check_sounds: $failures of ${#rows[@]} failed"
  exit 1
fi
echo "check_sounds: all ${#rows[@]} sounds pass"
