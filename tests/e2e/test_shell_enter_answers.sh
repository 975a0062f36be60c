#!/usr/bin/env bash
# Enter is answered at once: on Read instructions, Credits, Play and a run, the next screen's first
# words come right after the select cue, and the menu music fades out under them (still heard
# as they are said, gone a few seconds later) instead of before them.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"

# first_word_after KEY PREFIX: press KEY and print the seconds until a line starting with PREFIX
# is in the speech record.
first_word_after() {
  local t0 i line
  forget_spoken
  t0=${EPOCHREALTIME//[!0-9]/}
  tap "$1"
  for ((i = 0; i < 2000; i++)); do
    while IFS= read -r line; do
      if [[ $line == "$2"* ]]; then
        awk -v a="$t0" -v b="${EPOCHREALTIME//[!0-9]/}" 'BEGIN { printf "%.2f\n", (b - a) / 1e6 }'
        return 0
      fi
    done <"$RIG_SPOKEN"
    sleep 0.005
  done
  _spoken_report
  fail "[$2] was not spoken within 10 s of $1"
}

ring_toss_words="Ring toss. A bottle hums somewhere in front of you; you have 5 rings. First aim: a sound sweeps from left to right, press space when it sounds where the bottle is. Then throw: a whistle rises and falls, press space when it is as high as the bottle's hum. Backspace takes an aim back. F1 repeats this, escape leaves. Press enter to start."
cue=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$GAME_DIR/sounds/menu_select.opus")

game_setup ring_toss
record_start sink.wav
start_game
to_main_menu

echo "--- Read instructions"
forget_spoken; tap Down Down Down
wait_spoken_line "Read instructions"
sink_from_now sink.wav
took=$(first_word_after Return "Welcome to Gloam Manor")
echo "the README's first line $took s after Enter (the select cue lasts $cue s)"
assert_between 0 "$(awk -v c="$cue" 'BEGIN { print c + 0.5 }')" "$took" "seconds from Enter to the first words"
# The music goes on under the first words, then fades out: sound now, quiet within 3 s.
wait_sink 's{5}' 2 "the music was not heard under the first words"
sink_from_now sink.wav
wait_sink 'q{25}$' 5 "the music did not fade out"
echo "ok: the music faded under the words"
forget_spoken; tap Return
wait_spoken_line "$main_intro"

echo "--- Credits"
forget_spoken; tap Down Down Down Down
wait_spoken_line Credits
took=$(first_word_after Return "Gloam Manor, brought to you by")
echo "the credits' first line $took s after Enter"
assert_between 0 "$(awk -v c="$cue" 'BEGIN { print c + 0.5 }')" "$took" "seconds from Enter to the first words"
forget_spoken; tap Return
wait_spoken_line "$main_intro"

echo "--- Linear play"
forget_spoken; tap Down
wait_spoken_line "Linear play all games"
took=$(first_word_after Return "Linear play. Press End at any time to end the run.")
echo "the run's first words $took s after Enter"
assert_between 0 "$(awk -v c="$cue" 'BEGIN { print c + 0.5 }')" "$took" "seconds from Enter to the first words"
forget_spoken; tap End
wait_spoken_line "$main_intro" 20

echo "--- Play"
to_game_menu 4 "living room" ring_toss
took=$(first_word_after Return "$ring_toss_words")
echo "the game's first words $took s after Enter"
assert_between 0 "$(awk -v c="$cue" 'BEGIN { print c + 0.5 }')" "$took" "seconds from Enter to the first words"
forget_spoken; tap Escape
wait_spoken_line "$game_intro" 10
record_stop
leave_game_menu
quit_game
no_errors
