#!/usr/bin/env bash
# Large print at every size in three windows, read back by OCR: the highlighted item grows with
# the size and stays the largest text in the window however crowded it gets; and once a game's
# round begins, the window no longer shows its instructions as what is being said.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"

game_setup gourd_dash
export GLOAM_MANOR_SEED=5 GLOAM_MANOR_ROUND_SECONDS=5
start_game
to_main_menu

# size_to N: the size key until the view is at size N (the key's answer heard).
size_now=4
size_to() {
  while ((size_now > $1)); do
    size_now=$((size_now - 1))
    forget_spoken; tap ctrl+minus
    wait_spoken_line "Large print size $size_now." >&2
  done
  while ((size_now < $1)); do
    size_now=$((size_now + 1))
    forget_spoken; tap ctrl+equal
    wait_spoken_line "Large print size $size_now." >&2
  done
}

for window in 360x270 640x480 1024x768; do
  xdotool windowsize "$PROGRAM_WINDOW" "${window%x*}" "${window#*x}"
  # The window's new size is drawn at the next change: a size key.
  size_to 1
  heights=() before=0
  for size in 1 2 3 4 5 6 7; do
    size_to "$size"
    wait_window_line '^Single' >/dev/null
    item=$(word_height Single)
    title=$(word_height Gloam)
    [[ -n $item ]] || fail "at $window size $size the item cannot be read: $(window_text)"
    heights+=("$item")
    # OCR's boxes vary by a pixel or two.
    ((item + 2 >= before)) || fail "at $window the item shrank from $before px to $item px at size $size"
    [[ -z $title ]] || ((item + 2 >= title)) ||
      fail "at $window size $size the title ($title px) is larger than the item ($item px)"
    before=$item
  done
  echo "item \"Single\" at $window, sizes 1 to 7: ${heights[*]} px"
  ((heights[6] > heights[3])) || fail "at $window size 7 is no larger than size 4: ${heights[*]}"
done
size_to 4
xdotool windowsize "$PROGRAM_WINDOW" 640 480

echo "--- a round begun: its instructions are no longer shown as news"
to_game_menu 2 "back yard" gourd_dash
forget_spoken; tap Return
wait_spoken_prefix "Gourd dash. Gourds roll down"
text=$(wait_window_line 'to start')
forget_spoken; tap Return
sleep 0.5
text=$(window_text)
grep -Eq 'Press enter|to start' <<<"$text" && fail "the round runs under its instructions: $text"
forget_spoken; tap Escape
wait_spoken_line "$game_intro" 15
