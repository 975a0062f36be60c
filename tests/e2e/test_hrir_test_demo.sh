#!/usr/bin/env bash
# The HRTF test menu's demo as heard: the sound circles the listener clockwise from ahead, an
# eighth every 2 s, for about 16 s; Space stops it and the menu comes back on the same item
# saying only that the demo stopped (or ended); keys pressed in the menu neither stop nor choose
# the next demo, which starts again from ahead.
set -euo pipefail
: "${TQX_HOST:?}" "${SRC_DIR:?}"
source "$SRC_DIR/tests/e2e/lib.sh"
scratch

# Broadband noise: the level difference between the ears is plain at every angle.
sox -n -r 44100 -c 1 demo.wav synth 1 pinknoise gain -10
hrtf_sets "$XDG_DATA_HOME/openal/hrtf" IRC_1002 IRC_1003

# segments WAV: for each eighth k of the circle, "k LEFT RIGHT", the mean levels in dB over the
# middle three fifths of it; then "end T", the end in seconds of the last tenth of a second that
# is louder than -60 dB. The wave driver's file begins when the demo switches the data set. The
# demo counts its 2 s steps in rests, which a busy machine stretches: the eighths are taken as
# stretched alike, by the demo's length as heard (its end less the 0.4 s the output lags).
segments() {
  local end
  end=$(sox "$1" -t dat - | awk '
    /^;/ { next }
    { t = $1; w++; p += $2 * $2 + $3 * $3
      if (w == 4410) { if (p / (2 * w) > 1e-6) end = t; w = 0; p = 0 } }
    END { printf "%.2f\n", end }')
  sox "$1" -t dat - | awk -v end="$end" '
    BEGIN { step = (end > 8.4 ? (end - 0.4) / 8 : 2) }
    /^;/ { next }
    { t = $1; seg = int(t / step); into = (t - step * seg) / step
      if (seg < 8 && into >= 0.2 && into < 0.8) { n[seg]++; l[seg] += $2 * $2; r[seg] += $3 * $3 } }
    function db(x) { return 10 * log(x + 1e-20) / log(10) }
    END {
      for (k = 0; k < 8; k++) printf "%d %.2f %.2f\n", k, db(l[k] / n[k]), db(r[k] / n[k])
      printf "end %.2f\n", end }'
}

echo "# a demo left alone"
wave_conf al.conf "$SCRATCH/circle.wav"
ALSOFT_CONF=$SCRATCH/al.conf start_hrir demo.wav
tap Return
wait_demo 1
# The demo counts its steps in rests, which a busy machine stretches, and it ignores Down: press
# Down, a second apart, until the menu, back after about 16 s, moves on.
deadline=$(deadline_in 80)
until grep -Fxq "Male, Very short hair, 2 of 51" "$RIG_SPOKEN"; do
  before "$deadline" || fail "the menu did not come back within 80 s of the demo's start"
  tap Down
  for ((i = 0; i < 20; i++)); do
    grep -Fxq "Male, Very short hair, 2 of 51" "$RIG_SPOKEN" && break
    sleep 0.05
  done
done
tap Escape
expect_exit 0
assert_eq "[]" "$(cat result)" "Escape after the demo"
expect_spoken_lines "the menu came back on item 1 saying only that the demo ended" \
  "$HRIR_INTRO" "Male, Long curly hair, 1 of 51" "Demo ended." "Male, Very short hair, 2 of 51"
assert_eq IRC_1002 "$(rendered_with)" "data set rendered with"

segments circle.wav >levels
cat levels
declare -A L R
while read -r k l r; do
  [[ $k == end ]] && continue
  L[$k]=$l
  R[$k]=$r
done <levels
# check WHAT CONDITION: CONDITION (awk, over l0..l7 and r0..r7) holds.
check() {
  local vars=() k
  for k in 0 1 2 3 4 5 6 7; do vars+=(-v "l$k=${L[$k]}" -v "r$k=${R[$k]}"); done
  awk "${vars[@]}" "function abs(x) { return x < 0 ? -x : x } BEGIN { exit !($2) }" ||
    fail "$1 (levels: $(tr '\n' ' ' <levels))"
  echo "ok: $1"
}
check "heard throughout" "l0 > -40 && l4 > -40 && r2 > -40 && l6 > -40"
check "ahead, then behind: both ears alike" "abs(l0 - r0) < 1 && abs(l4 - r4) < 1"
check "ahead right, right, behind right: the right ear louder" \
  "r1 - l1 >= 3 && r2 - l2 >= 3 && r3 - l3 >= 3"
check "behind left, left, ahead left: the left ear louder" \
  "l5 - r5 >= 3 && l6 - r6 >= 3 && l7 - r7 >= 3"
# Straight to the side the sound is at distance 1, on the diagonals at 1.41.
check "right is nearer than the diagonals beside it" "r2 - r1 >= 2 && r2 - r3 >= 2"
check "left is nearer than the diagonals beside it" "l6 - l5 >= 2 && l6 - l7 >= 2"
# The head shades sound from behind: what tells the start (ahead) from the middle (behind).
check "ahead is louder than behind" "(l0 + r0) - (l4 + r4) >= 1"
# Its steps are rests, which a busy machine stretches: only a demo cut short is a fault.
assert_between 15.8 20 "$(awk '$1 == "end" { print $2 }' levels)" "seconds the demo lasted"

echo "# Space, keys in the menu, Enter again (through PulseAudio, recorded)"
start_hrir demo.wav
tap Down
wait_spoken_line "Male, Very short hair, 2 of 51"
tap Return
wait_demo 1
sleep 4.3 # to where the demo is at the right
record_start right.wav
sleep 0.8 # of the demo there, to measure
record_stop
record_start stop.wav
sink_from_now stop.wav
tap space
# The demo is heard to stop, and the menu is then back, saying so.
wait_sink 'q{5}' 10 "the demo did not stop after Space"
record_stop
# The menu has no use for Space; Enter, held, starts the demo and is still down when it plays.
tap space
record_start replay.wav
# Never leave the key down for the tests that follow on this X server, whatever happens here.
on_exit "xdotool keyup Return"
hold Return
wait_demo 2
sleep 0.4 # Enter still down while the demo plays
xdotool keyup Return
sleep 0.6 # the demo playing on after the release, to measure; had Enter chosen it, it would be over
record_stop
left=$(sound_level replay.wav 1)
right=$(sound_level replay.wav 2)
awk -v l="$left" -v r="$right" 'BEGIN { d = l - r; exit !(l > -33 && d < 1.5 && d > -1.5) }' ||
  fail "the replayed demo: expected it to play on, ahead, both ears alike; got left $left dB, right $right dB"
echo "ok: the replayed demo starts ahead: left $left dB, right $right dB"
[[ ! -e result ]] || fail "the second demo was chosen by the Enter that started it: $(cat result)"
tap Return
expect_exit 0
assert_eq "[IRC_1003]" "$(cat result)" "Enter during the second demo"
expect_spoken_lines "the stop, then the choice, said" \
  "$HRIR_INTRO" "Male, Long curly hair, 1 of 51" "Male, Very short hair, 2 of 51" "Demo stopped." \
  "Chosen: Male, Very short hair, 2 of 51."
assert_eq "$(printf 'IRC_1003\nIRC_1003')" "$(rendered_with)" "data set of both demos"
left=$(sound_level right.wav 1)
right=$(sound_level right.wav 2)
awk -v l="$left" -v r="$right" 'BEGIN { exit !(r > -45 && r - l >= 3) }' ||
  fail "4.3 s into the demo: expected the right ear louder, got left $left dB, right $right dB"
echo "ok: 4.3 s into the demo, at the right: left $left dB, right $right dB"
echo "all HRTF demo checks passed"
