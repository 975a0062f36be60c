#!/usr/bin/env bash
# Silence costs nothing: a few seconds after the last sound the program's output stream is gone
# from the sound server, and the next sound comes back whole, its first 50 ms included.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"
scratch
export DISPLAY=

# 50 ms at 1 kHz, then 450 ms at 440 Hz: the opening is what a slow start would lose.
sox -n -r 44100 -c 1 -b 16 head.wav synth 0.05 sine 1000 gain -6
sox -n -r 44100 -c 1 -b 16 body.wav synth 0.45 sine 440 gain -6
sox head.wav body.wav mark.wav

cat >silence.lua <<'LUA'
local markers = require("markers")
local wait_for, mark = markers.wait_for, markers.mark
local s = tqx.sound()
assert(s:load("mark.wav"), "load mark.wav")
wait_for("go_0")
for round = 1, 2 do
  assert(s:play(), "play")
  while s.playing do tqx.rest(0.01) end
  mark("played_" .. round)
  wait_for("go_" .. round)
end
LUA

start_script --no-window silence.lua
record_start before.wav
touch go_0
wait_marker played_1 5
sleep 0.2
record_stop
# The script waits in tqx.rest: after a few seconds of silence its stream is closed.
outputs_taken_down "output streams after 10 s of silence"
sleep 2
record_start after.wav
touch go_1
wait_marker played_2 5
sleep 0.2
record_stop
touch go_2
status=$(wait_exit 20)
[[ $status == 0 ]] || { cat "$PROGRAM_ERR" >&2; fail "script exited with $status"; }

# Nothing may be lost from its start (a busy machine may stretch a sound, never shorten it).
trim_silence before.wav first.wav
trim_silence after.wav heard.wav
assert_between 0.495 0.7 "$(sound_duration first.wav)" "sound while the output runs heard for (s)"
assert_between 0.495 0.7 "$(sound_duration heard.wav)" "sound after the silence heard for (s)"
sox heard.wav opening.wav trim 0 0.045
assert_between -20 0 "$(sound_level opening.wav)" "its first 45 ms (dBFS)"
sox heard.wav tail.wav trim 0.1
assert_between 435 445 "$(sound_freq tail.wav)" "the rest of it (Hz)"
# The 1 kHz opening is there whole: the first 50 ms have a 1 kHz content, not the 440 Hz body,
# and the 1 kHz band lasts its 50 ms.
sox heard.wav head_heard.wav trim 0 0.05 pad 0 0.1 repeat 20
assert_between 990 1010 "$(sound_freq head_heard.wav)" "the opening 50 ms (Hz)"
for f in first heard; do
  sox "$f.wav" "$f.opening.wav" sinc 900-1100 silence 1 0.002 -30d reverse silence 1 0.002 -30d reverse
done
assert_between 0.04 0.2 "$(sound_duration first.opening.wav)" "1 kHz opening while the output runs (s)"
assert_between 0.04 0.2 "$(sound_duration heard.opening.wav)" "1 kHz opening after the silence (s)"
