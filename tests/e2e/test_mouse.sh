#!/usr/bin/env bash
# tqx.mouse under real pointer moves, clicks and wheel turns over the game window, and with no
# mouse driver at all.
set -euo pipefail
: "${SRC_DIR:?}" "${TQX_HOST:?}"
source "$SRC_DIR/tests/e2e/lib.sh"
scratch

x() { xdotool "$1" --window "$PROGRAM_WINDOW" "${@:2}"; }
# pointer_at X Y: the pointer is at (X, Y) of the window (given on the screen as the window's
# position plus X, Y).
pointer_at() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$PROGRAM_WINDOW" | grep -E '^(X|Y)=')"
  local wx=$X wy=$Y
  eval "$(xdotool getmouselocation --shell)"
  assert_eq "$1,$2" "$((X - wx)),$((Y - wy))" "pointer position in the window"
}

start_script --no-window "$SCRIPTS/mouse.lua"
at ready find_window
# xdotool numbers the right button 3 and the middle one 2.
at press_left x mousedown 1
at release_left x mouseup 1
at press_right x mousedown 3
at release_right x mouseup 3
at press_middle x mousedown 2
at release_middle x mouseup 2
at click_left x click 1
at wheel_up_twice x click --repeat 2 --delay 50 4
at wheel_down_three x click --repeat 3 --delay 50 5
at wheel_left_right_right eval 'x click 6 && x click --repeat 2 --delay 50 7'
at move_to_370_260 x mousemove 370 260
# Two moves, the second once the pointer is where the first put it.
at move_to_400_300_in_two eval 'timeout 5 xdotool mousemove --window "$PROGRAM_WINDOW" --sync 390 280 && x mousemove 400 300'
at leave xdotool mousemove 1000 750
at check_pointer_caught pointer_at 100 100
at leave_again xdotool mousemove 1000 750
at check_pointer_free eval 'assert_eq "x:1000 y:750" "$(xdotool getmouselocation | cut -d" " -f1,2)" "uncaught pointer stays outside"'
at done true
expect_exit 0 30 "mouse"

