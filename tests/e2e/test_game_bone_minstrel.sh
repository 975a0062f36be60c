#!/usr/bin/env bash
# Bone minstrel, from the living room: the beat is heard, Escape, Space on every beat (a win),
# Space 150 ms late every time (a loss pointed to the rhythm timing), half a beat off every time
# (all strays, a loss ending survival mode) and on exactly half the beats (no loss: survival mode
# goes on).
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"

instructions="Bone minstrel. A skeleton drums on its bones. After 4 knocks of its jaw to count you in, press space on each of its 16 beats. Hit at least half of them right on time. F1 repeats this, escape leaves. Press enter to start."
# The skeleton's timing: "Ready?" as the round starts, the first of four count-in knocks a
# second later, then a beat every 0.6 s.
first_beat_us=3400000
beat_us=600000

now_us() { echo "${EPOCHREALTIME//[!0-9]/}"; }

# ready_at: wait for "Ready?" and print when it was spoken (microseconds).
ready_at() {
  local i
  for ((i = 0; i < 2000; i++)); do
    grep -Fxq "Ready?" "$RIG_SPOKEN" && { now_us; return 0; }
    sleep 0.005
  done
  return 1
}

# drum OFFSET...: start the round and press Space once for each beat in turn, OFFSET
# milliseconds after it ("-" for none). The round starts on Enter's key-down; "Ready?" is
# watched for at once, since it marks the start of the skeleton's clock. Each press is timed
# afresh from that start, and between the clock and the key-down only sleep and xdotool are
# started (no subshell, no awk): on a busy machine every process started there is a delay.
drum() {
  local start watch k=0 off target now pause
  forget_spoken
  ready_at >ready_at.us &
  watch=$!
  hold Return
  wait "$watch" || fail "the skeleton did not get ready"
  start=$(<ready_at.us)
  release Return
  for off in "$@"; do
    k=$((k + 1))
    [ "$off" = - ] && continue
    target=$((start + first_beat_us + (k - 1) * beat_us + off * 1000))
    now=${EPOCHREALTIME//[!0-9]/}
    if ((target > now)); then
      pause=$((target - now))
      printf -v pause "%d.%06d" $((pause / 1000000)) $((pause % 1000000))
      sleep "$pause"
    fi
    xdotool keydown --window "$PROGRAM_WINDOW" space || fail "could not press space"
    sleep 0.03
    xdotool keyup space || fail "could not release space"
  done
}

start_round() {
  forget_spoken
  tap Return
}

game_setup bone_minstrel
start_game
to_main_menu

echo "--- instructions, the beat is heard, Escape while it plays"
to_game_menu 4 "living room" bone_minstrel
learn_sounds_are "bone beat" "bones rattle" "jaw knock" "skeleton slump"
forget_spoken; tap Return
wait_spoken_line "$instructions"
start_round
wait_spoken_line "Ready?" 5
sleep 1
record_start beat.wav
sleep 1.5
record_stop
assert_between -50 -3 "$(sound_level beat.wav)" "level of the count-in and the first beats (dB)"
forget_spoken
tap Escape
left_at_once "while drumming"

echo "--- Space on every beat"
play_again
wait_spoken_line "$instructions"
drum 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0
result "You won! You hit 16 of 16 beats: 100 percent, in 12 seconds of drumming." 10
forget_spoken
tap Down
wait_spoken_prefix "Your hits were " 3
forget_spoken
tap Down
wait_spoken_line "The skeleton bows to you."
close_result

echo "--- 16 steady presses 150 ms late: pointed to the rhythm timing with the verdict"
play_again
wait_spoken_line "$instructions"
drum 150 150 150 150 150 150 150 150 150 150 150 150 150 150 150 150
wait_reader_help 10
wait_spoken_match "^You lost\. You hit 0 of 16 beats: 0 percent, in 12 seconds of drumming\. Your presses were steady, about 1[4-6]0 milliseconds late: Rhythm timing in Settings can allow for that\.\$" 3
close_result
leave_game_menu

echo "--- survival mode: every press half a beat off loses and ends survival mode"
survival
wait_spoken_line "$instructions" 30
drum 300 300 300 300 300 300 300 300 300 300 300 300 300 300 300 300
result "You lost. You hit 0 of 16 beats: 0 percent, in 12 seconds of drumming." 10 \
  "16 presses missed every beat."
forget_spoken
tap Down
wait_spoken_line "Fewer than half. The skeleton shakes its skull."
close_result
survival_ended

echo "--- survival mode: exactly half the beats is enough and goes on"
survival
wait_spoken_line "$instructions" 30
drum 0 - 0 - 0 - 0 - 0 - 0 - 0 - 0 -
result "You won! You hit 8 of 16 beats: 50 percent, in 12 seconds of drumming." 10
close_result
survival_went_on

quit_game
no_errors
