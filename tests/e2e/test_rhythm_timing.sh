#!/usr/bin/env bash
# Rhythm timing, by ear: the Settings menu's tap-along with presses on the beats as the sink
# carries them, the timing kept in a settings file written before it existed, Left and Right on
# it, tap-alongs refused (no presses, scattered presses, Escape) keeping it, and bone minstrel
# then scoring presses on the heard beat in the middle third of its window.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"

game_setup bone_minstrel
export GLOAM_MANOR_TRACE=$PWD/trace.txt
: >"$GLOAM_MANOR_TRACE"
file=$(settings_file)
# A file from before the rhythm timing: it is read as ever, and keeps what it held.
printf '{\n  "version": 1,\n  "music": 80,\n  "sounds": 100\n}\n' >"$file"

tap_intro="Rhythm timing. Tap along with eight beats, so that rhythm games judge your presses by the beat as you hear it. Four low knocks count you in; then press space on each of the eight beats that follow, just as you hear it. The music is silent meanwhile. Escape leaves without changing anything. Press enter to start."
unchanged="Rhythm timing unchanged. Press enter to try again."
retry_intro="Rhythm timing again. After the four low knocks, press space on each of the eight beats. F1 says it all. Press enter to start."
count_in=4

# heard_beats INTERVAL_US BEATS: after a round's start, listens to the first three knocks of
# its count-in of four and prints when each of the BEATS that follow it will be heard (us).
heard_beats() {
  local knocks phase k
  mapfile -t knocks < <(wait_onsets 3 10 "the count-in")
  phase=$(printf '%s\n' "${knocks[@]}" |
    awk -v i="$1" '{ s += $1 - (NR - 1) * i } END { printf "%.0f\n", s / NR }')
  for ((k = 1; k <= $2; k++)); do echo $((phase + (count_in + k - 1) * $1)); done
}

# tap_along OFFSET_MS...: starts the tap-along and presses Space once for each beat, OFFSET_MS
# from when it is heard ("-": no press). The music stops at Enter; onsets count from a moment
# later, when only the knocks are left.
tap_along() {
  local -a at=() offsets=("$@")
  local i
  forget_spoken; tap Return
  wait_spoken_match "^($(_ere_quote "$tap_intro")|$(_ere_quote "$retry_intro"))\$"
  intro_said=$(spoken | tail -n 1)
  forget_spoken; tap Return
  sleep 0.3
  heard_from_now
  mapfile -t at < <(heard_beats 800000 8)
  for ((i = 0; i < 8; i++)); do
    [[ ${offsets[i]} == - ]] || press_at space $((at[i] + offsets[i] * 1000))
  done
}

kept() { grep -o '"rhythm_offset": -\?[0-9]*' "$file" | grep -o -- '-\?[0-9]*$' || true; }

start_game
to_main_menu
heard_start sink.wav

echo "--- the Settings menu's new item, not measured yet"
forget_spoken; tap End
wait_spoken_line exit
forget_spoken; tap Up
wait_spoken_line Settings
forget_spoken; tap Return
wait_spoken_line "Music volume: 80 percent"
for ((i = 0; i < 10; i++)); do forget_spoken; tap Down; wait_spoken_count 1 4; done
wait_spoken_line "Rhythm timing: not measured"

echo "--- no presses at all: refused"
tap_along - - - - - - - -
wait_spoken_line "No presses were heard on the beats. $unchanged" 15
assert_eq "" "$(kept)" "rhythm timing kept after a tap-along without presses"

echo "--- presses on the beats as heard: measured and kept"
tap_along 0 0 0 0 0 0 0 0
assert_eq "$retry_intro" "$intro_said" "the instructions right after a refused tap-along"
wait_spoken_match "^Your presses land [0-9]+ milliseconds? after the beat; rhythm games now allow for it\.$" 15
said=$(spoken | sed -n 's/^Your presses land \([0-9]*\) millisecond.*/\1/p')
assert_eq "$said" "$(kept)" "the timing said and the timing kept"
assert_between 1 300 "$said" "presses on the heard beat land after the beat is started (ms)"
grep -qF '"music": 80' "$file" || fail "settings.json lost the music level: $(cat "$file")"
echo "measured: presses on the heard beat land $said ms after the beat is started"

echo "--- the item says it; Left and Right nudge it"
forget_spoken; tap Up
wait_spoken_count 1 4
forget_spoken; tap Down
wait_spoken_line "Rhythm timing: $said milliseconds late"
forget_spoken; tap Right
wait_spoken_line "Rhythm timing: $((said + 10)) milliseconds late"
assert_eq "$((said + 10))" "$(kept)" "rhythm timing kept after Right"
forget_spoken; tap Left
wait_spoken_line "Rhythm timing: $said milliseconds late"
assert_eq "$said" "$(kept)" "rhythm timing kept after Left"

echo "--- scattered presses: refused, the timing kept"
tap_along 0 200 -150 350 -250 100 300 -100
assert_eq "$tap_intro" "$intro_said" "the instructions after a measured tap-along"
wait_spoken_line "Your presses were too uneven to measure: press on each beat as steadily as you can. $unchanged" 15
assert_eq "$said" "$(kept)" "rhythm timing kept after scattered presses"

echo "--- Escape in the instructions and during the beats"
forget_spoken; tap Return
wait_spoken_line "$retry_intro"
forget_spoken; tap Escape
wait_spoken_line "Rhythm timing unchanged."
forget_spoken; tap Return
wait_spoken_line "$tap_intro"
forget_spoken; tap Return
sleep 0.3
heard_from_now
wait_onsets 2 10 "the count-in" >/dev/null
forget_spoken; tap Escape
wait_spoken_line "Rhythm timing unchanged."
assert_eq "$said" "$(kept)" "rhythm timing kept after Escape"
# The music is back at once.
sink_from_now sink.wav
wait_sink 's{10}' 3 "the music after Escape"
forget_spoken; tap Escape
wait_spoken_line "$main_intro"

echo "--- bone minstrel: presses on the heard beat score in the middle third of the window"
to_game_menu 4 "living room" bone_minstrel
forget_spoken; tap Return
wait_spoken_prefix "Bone minstrel. " 10
forget_spoken; tap Return
wait_spoken_line "Ready?" 5
heard_from_now
: >"$GLOAM_MANOR_TRACE"
mapfile -t at < <(heard_beats 600000 16)
press_at space "${at[@]}"
result "You won! You hit 16 of 16 beats: 100 percent, in 12 seconds of drumming." 10
assert_eq 16 "$(grep -c '^beat [0-9]* hit ' "$GLOAM_MANOR_TRACE")" "presses that hit a beat"
awk '{ ms = $4 + 0; if (ms > m) m = ms; if (-ms > m) m = -ms }
  END { printf "measured: presses on the heard beat land within %d ms of the beat\n", m }' \
  "$GLOAM_MANOR_TRACE"
while read -r _ beat _ ms _; do
  assert_between -40 40 "$ms" "press on beat $beat, from the beat as heard (ms)" >/dev/null
done <"$GLOAM_MANOR_TRACE"
echo "ok: every press within 40 ms of the heard beat"
wait_reader_help
forget_spoken; tap Down
wait_spoken_match "^Your hits were (right on the beat|[0-9] milliseconds|[1-3][0-9] milliseconds|40 milliseconds)" 3
close_result
leave_game_menu
heard_stop

quit_game
no_errors
