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
local function wait_for(path)
  for _ = 1, 3000 do
    local f = io.open(path)
    if f then f:close() return end
    tqx.rest(0.01)
  end
  error("never saw " .. path)
end
local s = tqx.sound()
assert(s:load("beep.wav"), "load beep.wav")
tqx.play_sound_wait_loaded(s)
io.open("played", "w"):close()
for round = 1, 2 do
  wait_for("go_" .. round)
  tqx.play_sound_wait_loaded(s)
  io.open("done_" .. round, "w"):close()
end
LUA

our_streams() { pactl list sink-inputs short 2>/dev/null | wc -l; }
# wait_file FILE SECONDS: FILE appears within SECONDS.
wait_file() {
  local deadline
  deadline=$(deadline_in "$2")
  until [[ -e $1 ]]; do
    before "$deadline" || fail "$1 did not appear within $2 s"
    _nap 0.01
  done
}

start_program "$TQX_HOST" quiet.lua
wait_file played 10
# Quiet for a few seconds: the program takes its output down.
for ((i = 0; i < 100; i++)); do [[ $(our_streams) == 0 ]] && break; sleep 0.1; done
assert_eq 0 "$(our_streams)" "output streams after the quiet"

pulse_stop
on_exit "kill -CONT $PULSE_PID 2>/dev/null"
start=$(now)
touch go_1
# 0.3 s of sound, the half second a wait allows past it, and a second for this machine.
wait_file done_1 1.8
echo "ok: the wait ended $(since "$start") s after the sound began, the server stopped"

pulse_continue
record_start after.wav
touch go_2
wait_file done_2 5
record_stop
assert_between -40 0 "$(sound_peak after.wav)" "the sound once the server goes on (peak dBFS)"
status=$(wait_exit 20)
assert_eq 0 "$status" "exit status"
