#!/usr/bin/env bash
# The result reader after a game: the verdict first, its keys told in full the first time in a
# session and as "Press enter to go on." afterwards, and a key held down as the game ends does not
# reach it. Dunk the fruit with a three-second round, played twice from its menu.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"

instructions_start="Dunk the fruit. "
verdict='^You (won!|lost\.) Time is up! You caught '
# What Space makes the reader say: every line joined.
joined='^You (won!|lost\.) Time is up! .* (Well bobbed!|Not a single bite\.)'

game_setup dunk_the_fruit
export GLOAM_MANOR_SEED=11 GLOAM_MANOR_ROUND_SECONDS=3
start_game
to_main_menu
to_game_menu 1 porch dunk_the_fruit

echo "--- Space held as the round ends"
forget_spoken; tap Return
wait_spoken_prefix "$instructions_start" 10
forget_spoken; tap Return
sleep 2
_key_down space
wait_reader_help 10
sleep 0.5
release space
sleep 0.5
grep -Eq "$verdict" "$RIG_SPOKEN" || { _spoken_report; fail "the result did not start with the verdict"; }
echo "ok: the result starts with the verdict"
if grep -Eq "$joined" "$RIG_SPOKEN"; then
  _spoken_report
  fail "the held Space reached the reader"
fi
echo "ok: the held Space did not reach the reader"
grep -Fxq "$reader_help" "$RIG_SPOKEN" || fail "the first result did not tell all the reader's keys"
echo "ok: the first result told all the reader's keys"
close_result

echo "--- the second result: the short help"
play_again
wait_spoken_prefix "$instructions_start" 10
forget_spoken; tap Return
wait_reader_help 10
sleep 0.3
grep -Fxq "$reader_short_help" "$RIG_SPOKEN" || fail "the second result did not say [$reader_short_help]"
not_spoken_line "$reader_help"
close_result
wait_spoken_line "$game_intro" 10
leave_game_menu
quit_game
no_errors
