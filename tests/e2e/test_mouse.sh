#!/usr/bin/env bash
# tqx.mouse under real pointer moves, clicks and wheel turns over the game window, and with no
# mouse driver at all.
set -euo pipefail
: "${SRC_DIR:?}" "${TQX_HOST:?}"
source "$SRC_DIR/tests/rig/lib.sh"
source "$SRC_DIR/tests/e2e/steps.sh"
rig_scratch

x() { xdotool "$1" --window "$RIG_WINDOW" "${@:2}"; }
# pointer_at X Y: the pointer is at (X, Y) of the window (given on the screen as the window's
# position plus X, Y).
pointer_at() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$RIG_WINDOW" | grep -E '^(X|Y)=')"
  local wx=$X wy=$Y
  eval "$(xdotool getmouselocation --shell)"
  rig_assert_eq "$1,$2" "$((X - wx)),$((Y - wy))" "pointer position in the window"
}

start_script mouse.lua
at ready rig_window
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
at move_to_400_300_in_two eval 'x mousemove 390 280 && sleep 0.1 && x mousemove 400 300'
at leave xdotool mousemove 1000 750
at check_pointer_caught pointer_at 100 100
at leave_again xdotool mousemove 1000 750
at check_pointer_free eval 'rig_assert_eq "x:1000 y:750" "$(xdotool getmouselocation | cut -d" " -f1,2)" "uncaught pointer stays outside"'
at done true
finish "mouse"

# No mouse driver (no X display at all): no buttons, no events, no crash.
cat >nodriver.lua <<'LUA'
local t = require("testlib")
local m = tqx.mouse()
for _, n in ipairs({0, 1, 2, 3}) do
  t.eq(m:button_down(n), false, "button_down(" .. n .. ") without a driver")
  t.eq(m:button_pressed(n), false, "button_pressed(" .. n .. ") without a driver")
end
for _, p in ipairs({"x", "y", "z", "w", "dx", "dy", "dz", "dw"}) do
  t.eq(m[p], 0, p .. " without a driver")
end
m:catch_mouse(10, 10)
m:uncatch_mouse()
t.eq(tqx.game_window("no display", true), false, "no window without a display")
m:catch_mouse(10, 10)
t.eq(m.x, 0, "x after catching with no window")
print("no driver: done")
LUA
status=0
DISPLAY= timeout --kill-after=5 30 "$TQX_HOST" nodriver.lua >nodriver.out 2>nodriver.err || status=$?
[[ $status == 0 ]] || sed 's/^/  | /' nodriver.err >&2
rig_assert_eq 0 "$status" "no mouse driver: the script's exit status"
rig_assert_eq "no driver: done" "$(cat nodriver.out)" "no mouse driver: the script ran to its end"
