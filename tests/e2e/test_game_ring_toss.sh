#!/usr/bin/env bash
# Ring toss, from the living room. The player hears where the bottle is: the test records its
# hum, reads the side from the balance of the two speakers and the distance from the pitch, and
# stops the two bars there, which lands a ring. Throws stopped at once miss. Escape in the aim
# bar leaves; a round without a ring loses and ends survival mode, one with a ring goes on.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"

instructions="Ring toss. A bottle hums somewhere in front of you; you have 5 rings. First aim: a sound sweeps from left to right, press space when it sounds where the bottle is. Then throw: a whistle rises and falls, press space when it is as high as the bottle's hum. Backspace takes an aim back. F1 repeats this, escape leaves. Press enter to start."
step_us=20000 # both bars move one unit a step, a step every 0.02 s by the game's clock

# The game's rule for the bottle: ten pan units per step to the side, and a hum pitched ten
# percent of its 330 Hz per step of distance.

# bottle_side WAV: the bottle's steps to the side, from the balance of the recorded hum. The
# engine maps a pan of p units to a balance a = 1 - 10^(-|p|/20), and the mixer shares a mono
# sound out as sqrt((1 - a) / 2) and sqrt((1 + a) / 2), so L - R in dB gives back p.
bottle_side() {
  awk -v l="$(sound_level "$1" 1)" -v r="$(sound_level "$1" 2)" 'BEGIN {
    q = exp((-(l - r > 0 ? l - r : r - l)) / 10 * log(10)); a = (1 - q) / (1 + q)
    p = (a >= 1) ? 100 : -20 * log(1 - a) / log(10)
    if (l > r) p = -p
    printf "%d\n", (p >= 0) ? int(p / 10 + 0.5) : -int(-p / 10 + 0.5)
  }'
}

# bottle_distance WAV: the bottle's steps ahead, from the pitch of its hum.
bottle_distance() {
  awk -v f="$(sound_freq "$1")" 'BEGIN { printf "%d\n", int(f / 33 + 0.5) }'
}

# wait_prompt PROMPT: wait (5 s) for PROMPT in the speech record; heard_at is when it was seen
# (microseconds). The record is read by the shell itself: on a busy machine each process started
# while watching would make the moment later.
wait_prompt() {
  local i line
  for ((i = 0; i < 1000; i++)); do
    while IFS= read -r line; do
      [[ $line == "$1" ]] && { heard_at=${EPOCHREALTIME//[!0-9]/}; return 0; }
    done <"$RIG_SPOKEN"
    sleep 0.005
  done
  fail "no bar after [$1]"
}

# press_space_at T: Space goes down at T (microseconds; at once when that has passed) and is held
# as tap holds it; pressed_at is when it went down.
press_space_at() {
  local now=${EPOCHREALTIME//[!0-9]/} pause
  if (($1 > now)); then
    pause=$(($1 - now))
    printf -v pause '%d.%06d' $((pause / 1000000)) $((pause % 1000000))
    sleep "$pause"
  fi
  xdotool keydown --window "$PROGRAM_WINDOW" space || fail "could not press space"
  pressed_at=${EPOCHREALTIME//[!0-9]/}
  sleep 0.1
  xdotool keyup --window "$PROGRAM_WINDOW" space || xdotool keyup space || fail "could not release space"
  sleep 0.05
}

# stop_bars AIM THROW: stop the aim bar AIM steps after it starts and the throw bar THROW steps
# after it starts. The aim starts as "Aim." is spoken; the throw starts the moment the aim is
# stopped, so it is timed from that press: its prompt reaches the record only while Space is
# still held, too late to time by.
stop_bars() {
  wait_prompt "Aim."
  press_space_at $((heard_at + $1 * step_us))
  wait_prompt "Throw."
  press_space_at $((pressed_at + $2 * step_us))
}

# listen N: ring N's turn begins; what was said before is forgotten, so the bars' prompts are
# this ring's.
listen() {
  wait_spoken_line "Ring $1 of 5. Listen for the bottle." 10
  forget_spoken
}

# throw SIDE DISTANCE: aim at SIDE steps and throw DISTANCE steps far, as the bars count.
throw() {
  stop_bars $(($1 * 10 + 50)) $(($2 * 10 - 50))
}

# miss: both bars stopped at once, near their start: far left and short of any bottle. (The throw
# can be stopped no sooner than the aim's Space is let go, some 8 steps in: still short.)
miss() {
  stop_bars 5 5
  wait_spoken_line "Missed." 5
}

# by_ear N: ring N: listen to the bottle and throw where it is heard.
by_ear() {
  local side distance
  listen "$1"
  record_start "hum$1.wav"
  sleep 1
  record_stop
  side=$(bottle_side "hum$1.wav")
  distance=$(bottle_distance "hum$1.wav")
  echo "ok: ring $1: the bottle hums $side steps to the side, $distance steps ahead"
  throw "$side" "$distance"
}

# two_rings: land the first two rings by ear (the bottle moves after a ringer), then miss.
two_rings() {
  local n
  by_ear 1
  wait_spoken_line "Ringer!" 5
  by_ear 2
  wait_spoken_line "Ringer! That makes 2." 5
  for n in 3 4 5; do
    listen "$n"
    miss
  done
}

game_setup ring_toss
# The bottle stands 2 steps left and 7 ahead, then 3 right and 12 ahead.
export GLOAM_MANOR_SEED=28
start_game
to_main_menu

echo "--- instructions, Escape in the aim bar"
to_game_menu 4 "living room" ring_toss
learn_sounds_are "aim sweep" "bottle hum" "no rings" "ring clink" "ring throw" "ring thud" "rings won" \
  "throw whistle"
forget_spoken; tap Return
wait_spoken_line "$instructions"
tap Return
wait_spoken_line "Ring 1 of 5. Listen for the bottle."
wait_spoken_line "Aim." 5
sleep 0.3
forget_spoken
tap Escape
left_at_once "while aiming"

echo "--- two rings landed by ear, three misses"
play_again
wait_spoken_line "$instructions"
forget_spoken
tap Return
two_rings
wait_reader_help 20
wait_spoken_prefix "You won! You landed 2 of 5 rings in " 1
forget_spoken
tap Down
wait_spoken_line "Nicely thrown!"
close_result
leave_game_menu

echo "--- survival mode: no ring loses and ends survival mode, counted afresh"
survival
wait_spoken_line "$instructions" 30
forget_spoken
tap Return
for n in 1 2 3 4 5; do
  listen "$n"
  miss
done
wait_reader_help 10
wait_spoken_prefix "You lost. You landed 0 of 5 rings in " 1
forget_spoken
tap Down
wait_spoken_line "Not one ring on the bottle. You lose this round."
close_result
survival_ended

echo "--- survival mode: rings go on"
survival
wait_spoken_line "$instructions" 30
forget_spoken
tap Return
two_rings
wait_reader_help 20
wait_spoken_prefix "You won! You landed 2 of 5 rings in " 1
close_result
survival_went_on

quit_game
no_errors
