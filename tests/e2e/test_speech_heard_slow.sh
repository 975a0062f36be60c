#!/usr/bin/env bash
# Nothing the player must hear is cut off, heard through a speech service that takes a voice's
# time and records only what it said whole, at its usual speed and at one slower than the shell's
# old guess of twelve characters a second (as a real voice turned down to rate -50): in a run, the
# room's name before the game's first words and both run summaries before the main menu's
# introduction; in ring toss, the ring's announcement and "Aim." before the aim's sweep is heard
# on the sink.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"
source "$SRC_DIR/tests/e2e/slow_speech.sh"

linear_words="Linear play. Press End at any time to end the run."
survival_words="Survival mode. Press End at any time to end the run."
linear_summary="Linear play is over: you played every game. 1 game played, 1 won, 0 lost."
survival_summary="Survival mode is over: you survived every game. 1 game played, 1 won, 0 lost."
game_words="The speaker game begins."

# in_order LINE...: the record holds these messages, in this order (others may come between).
in_order() {
  local want got
  want=$(printf '%s\n' "$@")
  got=$(grep -Fx -f <(printf '%s\n' "$@") "$RIG_SPOKEN" || true)
  assert_eq "$want" "$got" "heard whole, in this order"
}

for per_char in 0.02 0.12; do
  echo "=== a voice taking $per_char s a character"
  speaker_game_folder
  slow_speech "$per_char"
  start_game
  to_main_menu

  echo "--- linear play: the room's name, then the game; the summary, then the menu"
  forget_spoken; tap Down
  wait_spoken_line "Linear play all games" 10
  forget_spoken; tap Return
  wait_spoken_line "$main_intro" 60
  in_order "$linear_words" porch "$game_words" "$linear_summary" "$main_intro"

  echo "--- survival mode: the same"
  forget_spoken; tap Down
  wait_spoken_line "Linear play all games" 10
  forget_spoken; tap Down
  wait_spoken_line "Survival mode" 10
  forget_spoken; tap Return
  wait_spoken_line "$main_intro" 60
  in_order "$survival_words" porch "$game_words" "$survival_summary" "$main_intro"
  quit_game
  no_errors

  echo "--- ring toss: the announcement and Aim. are heard before the sweep"
  # The bottle's hum is left out, so that the sweep is the first sound the round plays.
  game_folder menu_select.opus
  mkdir -p sounds/ring_toss extras
  ln -s "$GAME_DIR/sounds/ring_toss/aim-sweep.opus" "$GAME_DIR/sounds/ring_toss/throw-whistle.opus" \
    sounds/ring_toss/
  cp "$GAME_DIR/extras/ring_toss" extras/
  house_offline
  slow_speech "$per_char"
  export GLOAM_MANOR_SEED=28
  GLOAM_MANOR_GAME_DIR=$SCRATCH start_program bash "$SRC_DIR/tools/run_minigame.sh" ring_toss
  find_window >/dev/null || fail "the runner opened no window"
  # Enter once the instructions are being said: at the slow rate they take most of a minute.
  deadline=$(deadline_in 20)
  until pgrep -f "$SCRATCH/slow/say.sh" >/dev/null; do
    before "$deadline" || fail "the instructions were not being said within 20 s"
    _nap 0.02
  done
  sleep 0.3
  record_start sink.wav
  sink_from_now sink.wav
  forget_spoken
  tap Return
  wait_sink s 40 "the aim's sweep was not heard"
  heard=$(spoken)
  assert_eq "Ring 1 of 5. Listen for the bottle.
Aim." "$heard" "what had been said whole when the sweep was first heard"
  record_stop
  tap Escape
  st=$(wait_exit 20) || fail "the runner did not end"
  assert_eq 0 "$st" "exit status"
done
