#!/usr/bin/env bash
# Spooky jumble, from the porch (offered by a house that does not mark it as a testing game):
# the player unscrambles the spoken letters against the game's word list. Letters and Backspace
# spoken as typed, F1 heard before Enter, Escape while typing,
# Enter on its own and F1 while typing, a wrong word, answers in capitals with spaces around,
# one right answer (a loss, ending survival mode) and exactly two (no loss, going on).
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"

rules="Spooky jumble. You hear the letters of a spooky word in a jumbled order: type the word and press enter. There are 5 words. Enter on its own repeats the letters, F1 repeats this, escape leaves."
instructions="$rules Press enter to start."
words=$(sed -n '/^local words = {/,/^}/p' "$GAME_DIR/extras/spooky_jumble" | grep -o '"[a-z]*"' | tr -d '"')
[ "$(wc -w <<<"$words")" -ge 5 ] || fail "no word list found in the game"

sorted() { grep -o . <<<"$1" | sort | tr -d '\n'; }

# prompt N: wait for word N's letters.
prompt() { wait_spoken_prefix "Word $1 of 5: " 10; }

# solve N: the word that word N's letters spell (after prompt N).
solve() {
  local line letters w
  line=$(last_spoken_prefix "Word $1 of 5: ")
  letters=$(tr -cd 'A-Z' <<<"${line#*: }" | tr 'A-Z' 'a-z')
  for w in $words; do
    if [ "$(sorted "$w")" = "$(sorted "$letters")" ]; then
      [ "$w" != "$letters" ] || { echo "unjumbled: $line" >&2; return 1; }
      echo "$w"
      return 0
    fi
  done
  echo "no word has the letters of: $line" >&2
  return 1
}

# type_keys TEXT: type TEXT one key at a time, as a player does (letters, capitals with Shift,
# spaces). The game echoes each key as it sees it pressed, so keys must not come in one burst.
type_keys() {
  local i char
  for ((i = 0; i < ${#1}; i++)); do
    char=${1:i:1}
    case $char in
      " ") tap space ;;
      [A-Z]) tap "shift+${char,}" ;;
      *) tap "$char" ;;
    esac
  done
}

# answer TEXT: type TEXT and press Enter.
answer() {
  forget_spoken
  type_keys "$1"
  tap Return
}

# right N: word N answered right.
right() {
  local word
  prompt "$1"
  word=$(solve "$1") || fail "word $1 cannot be solved"
  answer "$word"
  wait_spoken_line "Right! $word." 5
}

# wrong N: word N answered wrong; the game tells the word.
wrong() {
  local word
  prompt "$1"
  word=$(solve "$1") || fail "word $1 cannot be solved"
  answer "spooky"
  wait_spoken_line "No, it was $word." 5
}

game_setup spooky_jumble
export GLOAM_MANOR_SEED=13
start_game
to_main_menu

echo "--- instructions; typed letters and Backspace spoken, F1 at once while typing; Escape"
to_game_menu 1 porch spooky_jumble
learn_sounds_are "jumble lost" "jumble won" "letters jumble" "right answer" "wrong answer"
forget_spoken; tap Return
wait_spoken_line "$instructions"
forget_spoken
tap Return
prompt 1
forget_spoken
type_keys "gho"
wait_spoken_line G 2
wait_spoken_line H 2
wait_spoken_line O 2
forget_spoken
tap BackSpace
wait_spoken_line "Deleted O." 2
forget_spoken
tap F1
# The rules come before Enter, then the letters and what was typed so far.
wait_spoken_line "$rules" 2
wait_spoken_prefix "Word 1 of 5: " 2
wait_spoken_line "You typed G, H." 2
forget_spoken
tap BackSpace
tap BackSpace
wait_spoken_line "Deleted G." 2
tap BackSpace
wait_spoken_line "Nothing to delete." 2
tap Escape
left_at_once "while typing"

echo "--- four words of five: Enter alone, F1, a wrong word, capitals and spaces"
play_again
wait_spoken_line "$instructions"
forget_spoken
tap Return
right 1
prompt 2
first_prompt=$(last_spoken_prefix "Word 2 of 5: ")
forget_spoken
tap Return
wait_spoken_line "$first_prompt" 5
forget_spoken
tap F1
tap Return
wait_spoken_line "$rules" 5
wrong 2
right 3
right 4
prompt 5
word=$(solve 5) || fail "word 5 cannot be solved"
answer " $(tr 'a-z' 'A-Z' <<<"$word") "
wait_spoken_line "Right! $word." 5
wait_reader_help 10
wait_spoken_prefix "You won! You unscrambled 4 of 5 words in " 1
forget_spoken
tap Down
wait_spoken_line "Well spelled!"
forget_spoken
tap Down
wait_spoken_prefix "The words were " 3
close_result
leave_game_menu

echo "--- survival mode: one right answer loses and ends survival mode"
survival
wait_spoken_line "$instructions" 30
forget_spoken
tap Return
right 1
for n in 2 3 4 5; do wrong "$n"; done
wait_reader_help 10
wait_spoken_prefix "You lost. You unscrambled 1 of 5 words in " 1
forget_spoken
tap Down
wait_spoken_line "Fewer than 2 right. The jumble wins this time."
close_result
survival_ended

echo "--- survival mode: two right answers are enough and go on"
survival
wait_spoken_line "$instructions" 30
forget_spoken
tap Return
wrong 1
right 2
wrong 3
right 4
wrong 5
wait_reader_help 10
wait_spoken_prefix "You won! You unscrambled 2 of 5 words in " 1
close_result
survival_went_on

quit_game
no_errors
