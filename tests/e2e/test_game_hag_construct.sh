#!/usr/bin/env bash
# Hag construct, from the back yard. With the seed fixed every play shows the same sequence, and
# a wrong key is answered with the part that came next: so the player learns the sequence one
# lost round at a time (each play starting afresh from round 1) until a round reaches round 3,
# which is no loss and is told as a win. Then the same in survival mode: a win goes on; waiting at
# the first turn brings a reminder, and a wrong first part ends it.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"

instructions="Hag construct. Build the hag from her parts: up arrow is her hat, right arrow her broom, down arrow her cloak and left arrow her cauldron. Listen to the parts, then press the same arrows in the same order. Each round adds one part; reach round 3 to win. F1 repeats this, escape leaves. Press enter to start."
declare -A key_of=([hat]=Up [broom]=Right [cloak]=Down [cauldron]=Left)
known=() # the parts learnt so far, in sequence order

# wrong_line: the last result that opened with what went wrong (a lost round) or how far the hag
# stood (a won one), after its verdict.
wrong_line() { grep -E '^You (won!|lost\.) (Wrong!|She stands:) ' "$RIG_SPOKEN" | tail -n 1; }
# wrong_within SECONDS: true as soon as such a result is spoken, false after SECONDS without one.
wrong_within() {
  local deadline
  deadline=$(deadline_in "$1")
  until [[ -n $(wrong_line) ]]; do
    before "$deadline" || return 1
    _nap 0.02
  done
}

# play_hag: start a round and repeat the sequence: the known parts, then guesses of the hat,
# until a part is wrong. Learns the part that was wanted and sets failed_round.
play_hag() {
  local round=1 length=2 i wanted
  forget_spoken
  tap Return
  while ((round <= 8)); do
    wait_spoken_line "Round $round." 10
    # What follows is this round's: its turn comes after the parts are shown, a second or more on.
    forget_spoken
    wait_spoken_line "Your turn." 20
    for ((i = 0; i < length; i++)); do
      # A known part is right; a guess is wrong when "Wrong!" follows it (at once, but a busy
      # machine gets a second).
      if ((i < ${#known[@]})); then
        tap "${key_of[${known[i]}]}"
        [[ -n $(wrong_line) ]] && fail "a known part was refused in round $round"
        continue
      fi
      tap Up
      if wrong_within 1; then
        wanted=$(wrong_line | sed -n 's/.*; the \([a-z]*\) came next\..*/\1/p')
        [ -n "${key_of[$wanted]:-}" ] || fail "no part named in: $(wrong_line)"
        [[ $(wrong_line) == *" was the hat; the "* ]] ||
          fail "a known part was refused in round $round"
        known+=("$wanted")
        failed_round=$round
        echo "ok: round $round refused part $((i + 1)); learnt: ${known[*]}"
        return
      fi
      ((i < ${#known[@]})) || known+=(hat)
    done
    round=$((round + 1))
    length=$((length + 1))
  done
  fail "the hag was completed by guessing"
}

# rounds N: how the result names N completed rounds.
rounds() { if (($1 == 1)); then echo "1 round"; else echo "$1 rounds"; fi; }

game_setup hag_construct
export GLOAM_MANOR_SEED=3
start_game
to_main_menu

echo "--- instructions, Escape while the parts are shown"
to_game_menu 2 "back yard" hag_construct
learn_sounds_are "broom sweep" "cauldron bubble" "cloak swirl" "hag cackle" "part added" "witch hat" \
  "wrong part"
forget_spoken; tap Return
wait_spoken_line "$instructions"
forget_spoken
tap Return
wait_spoken_line "Round 1."
tap Escape
left_at_once "while the parts are shown"

echo "--- learning the sequence from lost rounds, until a round goes past round 2"
losses=0
for play in 1 2 3 4 5 6; do
  play_again
  wait_spoken_line "$instructions"
  play_hag
  wait_reader_help 5
  # The verdict and why, read at once.
  if ((failed_round < 3)); then
    [[ $(wrong_line) == "You lost. Wrong! That was the hat; the "*" came next. She falls apart before round 3." ]] ||
      fail "the lost round is not told why: $(wrong_line)"
  else
    [[ $(wrong_line) == "You won! She stands: you reached round $failed_round. Then a wrong part: it was the hat; the "*" came next." ]] ||
      fail "the won round is not told why: $(wrong_line)"
  fi
  echo "ok: $(wrong_line)"
  forget_spoken
  tap Down
  wait_spoken_prefix "You built the hag through $(rounds $((failed_round - 1))) in " 3
  close_result
  if ((failed_round < 3)); then
    losses=$((losses + 1))
  else
    break
  fi
done
((failed_round >= 3)) || fail "no round got past round 2 in $play plays"
((losses >= 1)) || fail "no lost round on the way"
echo "ok: $losses lost rounds, then round $failed_round reached in play $play"
leave_game_menu

echo "--- survival mode: a round past round 2 goes on"
survival
wait_spoken_line "$instructions" 30
play_hag
((failed_round >= 3)) || fail "the learnt sequence failed in round $failed_round"
wait_reader_help 5
close_result
survival_went_on

echo "--- survival mode: a wrong first part loses and ends survival mode"
survival
wait_spoken_line "$instructions" 30
forget_spoken
tap Return
wait_spoken_line "Round 1."
wait_spoken_line "Your turn." 10
# A player who waits is reminded where they are.
wait_spoken_line "Still your turn: part 1 of 2 comes next." 12
for wrong in hat broom cloak cauldron; do [ "$wrong" != "${known[0]}" ] && break; done
tap "${key_of[$wrong]}"
wait_reader_help 5
wait_spoken_line "You lost. Wrong! That was the $wrong; the ${known[0]} came next. She falls apart before round 3."
close_result
survival_ended

quit_game
no_errors
