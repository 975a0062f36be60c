#!/usr/bin/env bash
# Keyboard, mouse, timer and tqx.rest where the platform is missing (no X display, so no keyboard
# or mouse driver) or goes away under them (a failed start-up uninstalls the platform system):
# answers without input, never a crash or a hang.
set -euo pipefail
: "${SRC_DIR:?}" "${TQX_HOST:?}"
source "$SRC_DIR/tests/e2e/lib.sh"
scratch
export LUA_PATH="$SRC_DIR/tests/lua/?.lua;;"

# run NAME ENV...: runs NAME.lua with the environment changes given; checks it reached its end.
run() {
  local name=$1 status=0
  shift
  rm -f errors.log
  env "$@" timeout --kill-after=5 30 "$TQX_HOST" "$name.lua" >"$name.out" 2>"$name.err" || status=$?
  [[ $status == 0 ]] || sed 's/^/  | /' "$name.err" >&2
  assert_eq 0 "$status" "$name: exit status"
  assert_eq "$name: done" "$(cat "$name.out")" "$name: the script ran to its end"
}

cat >nodisplay.lua <<'LUA'
local t = require("testlib")
tqx.rest(0.01) -- before anything has started the platform
local kb = tqx.keyboard()
local m = tqx.mouse()
local tm = tqx.timer(0.01)
local K = tqx.keys
t.eq(kb:key_down(K.KEY_A), false, "key_down without a keyboard")
t.eq(kb:key_pressed(K.KEY_A), false, "key_pressed without a keyboard")
t.eq(kb:get_chars(), "", "get_chars without a keyboard returns at once")
kb.sticky = true
kb:clear()
kb:clear_key(K.KEY_A)
for _, n in ipairs({0, 1, 2, 3}) do
  t.eq(m:button_down(n), false, "button_down(" .. n .. ") without a mouse driver")
  t.eq(m:button_pressed(n), false, "button_pressed(" .. n .. ") without a mouse driver")
end
for _, p in ipairs({"x", "y", "z", "w", "dx", "dy", "dz", "dw"}) do
  t.eq(m[p], 0, p .. " without a mouse driver")
end
m:catch_mouse(10, 10)
m:uncatch_mouse()
tqx.rest(0.1)
t.truthy(tm.count >= 5, "the timer counts without a display (" .. tm.count .. ")")
t.eq(tqx.game_window("no display", true), false, "no window without a display")
m:catch_mouse(10, 10)
t.eq(m.x, 0, "x after catching with no window")
print("nodisplay: done")
LUA
run nodisplay DISPLAY=

# No sound server: game_window fails at the audio step and uninstalls the platform system, which
# destroys the queues and timers of objects made before it.
cat >failed_start.lua <<'LUA'
local t = require("testlib")
local kb = tqx.keyboard()
local m = tqx.mouse()
local tm = tqx.timer(0.01)
tm.count = 4
t.eq(tqx.game_window("no audio", true), false, "start-up fails without audio")
t.eq(kb:key_pressed(tqx.keys.KEY_A), false, "key_pressed after the platform went away")
t.eq(kb:get_chars(), "", "get_chars after the platform went away returns at once")
t.eq(m:button_down(1), false, "button_down after the platform went away")
t.eq(m.dx, 0, "dx after the platform went away")
t.truthy(tm.count >= 4, "the timer goes on counting")
tm:reset()
t.eq(tm.count, 0, "and can still be reset")
-- A second failing start-up, with objects made in between.
local kb2 = tqx.keyboard()
t.eq(tqx.game_window("no audio", false), false, "start-up without a window fails too")
t.eq(kb2:key_down(tqx.keys.KEY_A), false, "the keyboard made in between answers")
kb, m, tm, kb2 = nil, nil, nil, nil
collectgarbage()
print("failed_start: done")
LUA
run failed_start PULSE_SERVER=unix:/nonexistent/pulse ALSOFT_DRIVERS=pulse AUDIODEV=/nonexistent
assert_eq "$(printf 'Could not install audio subsystem.\nCould not install audio subsystem.')" \
  "$(cat errors.log)" "the log names the failed audio start, once per call"
