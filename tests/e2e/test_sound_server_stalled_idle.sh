#!/usr/bin/env bash
# A sound server that stops answering (SIGSTOP) while the program is quiet and its output taken
# down: the next sound does not hold the program while a new output waits on the server; its
# wait ends by its own length and a short margin, and once the server goes on it is heard again.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"
scratch
export DISPLAY=
sox -n -r 44100 -c 1 -b 16 beep.wav synth 0.3 sine 440 gain -6

cat >quiet.lua <<'LUA'
local markers = require("markers")
local wait_for, mark = markers.wait_for, markers.mark
local s = tqx.sound()
assert(s:load("beep.wav"), "load beep.wav")
tqx.play_sound_wait_loaded(s)
mark("played")
for round = 1, 2 do
  wait_for("go_" .. round)
  tqx.play_sound_wait_loaded(s)
  mark("done_" .. round)
end
LUA

start_script --no-window quiet.lua
wait_marker played 10
# Quiet for a few seconds: the program takes its output down.
outputs_taken_down "output streams after the quiet"

pulse_stop
on_exit "kill -CONT $PULSE_PID 2>/dev/null"
start=$(now)
touch go_1
# 0.3 s of sound, the half second a wait allows past it, and a second for this machine.
wait_marker done_1 1.8
echo "ok: the wait ended $(since "$start") s after the sound began, the server stopped"

pulse_continue
record_start after.wav
touch go_2
wait_marker done_2 5
record_stop
assert_between -40 0 "$(sound_peak after.wav)" "the sound once the server goes on (peak dBFS)"
status=$(wait_exit 20)
assert_eq 0 "$status" "exit status"
