#!/usr/bin/env bash
# No audio output at all (no sound server, no card): every sound operation returns its failure
# result and the program ends normally. Then a sound server appears while the script runs, and
# sounds created after that are heard.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"
scratch
# Sound needs no window: without an X connection a display going away cannot end the program.
export DISPLAY=
export LUA_PATH="$SRC_DIR/tests/lua/?.lua;;"

sox -n -r 44100 -c 1 -b 16 tone.wav synth 0.5 sine 440 gain -6

cat >silent.lua <<'LUA'
local t = require("testlib")
local s = tqx.sound()
t.eq(s:load("tone.wav"), false, "load")
t.eq(s:load("tone.wav", "music"), false, "load onto a named mixer")
t.eq(s.active, false, "active")
s.gain = -10 s.pan = 50 s.pitch = 150 s.loops = true
t.eq(s.gain, 0, "gain unchanged")
t.eq(s.pan, 0, "pan unchanged")
t.eq(s.pitch, 100, "pitch unchanged")
t.eq(s.loops, false, "loops unchanged")
t.eq(s:play(), false, "play")
t.eq(s:pause(), false, "pause")
t.eq(s:stop(), false, "stop")
t.eq(s.playing, false, "playing")
s:preload({"tone.wav", "missing.wav"})
t.eq(s.active, false, "active after preload")

local pool = tqx.sound_pool(4)
pool.max_distance = 10
t.eq(pool:play_stationary("tone.wav", true), -1, "play_stationary")
t.eq(pool:play_1d("tone.wav", 0, 1, false), -1, "play_1d")
t.eq(pool:play_2d("tone.wav", 0, 0, 0, 1, 1, true), -1, "play_2d")
t.eq(pool:play_3d("tone.wav", 0, 0, 0, 0, 1, 1, 1, false), -1, "play_3d")
t.eq(pool:play_2d("tone.wav", 0, 0, 0, 20, 0, false), -2, "a one-shot out of range still gets -2")
local waiting = pool:play_2d("tone.wav", 0, 0, 0, 20, 0, true)
t.eq(waiting, 0, "a looping sound out of range waits in a slot, nothing loaded")
pool:update_listener_2d(15, 0, 0)
t.eq(pool:sound_is_playing(waiting), false, "and cannot start when the listener comes")
t.eq(pool:pause_sound(waiting), true, "pausing it is recorded")
t.eq(pool:resume_sound(waiting), true, "and so is resuming it")
pool:update_sound_2d(waiting, 3, 3)
pool:update_sound_start_values(waiting, 0, -3, 100)
pool:destroy_all()

tqx.fade(s)
tqx.fade_extended(s, -10, 0, 0.05)
tqx.play_sound_wait("tone.wav")
tqx.play_sound_wait_loaded(s)
t.eq(tqx.play_sound("tone.wav"), false, "play_sound")
print("done")
LUA
PULSE_SERVER=unix:/nonexistent ALSOFT_DRIVERS=pulse timeout 30 "$TQX_HOST" silent.lua >silent.out 2>silent.err \
  || { cat silent.err >&2; fail "the script without audio failed or aborted"; }
assert_eq done "$(cat silent.out)" "the script without audio ran to its end"
assert_eq $'Could not load sound tone.wav.\nCould not play sound file.' "$(cat errors.log)" \
  "errors.log without audio"

# --- a sound server that appears later ------------------------------------------------------
cat >late.lua <<'LUA'
local t = require("testlib")
local early = tqx.sound()
t.eq(early:load("tone.wav"), false, "a sound made before the server exists cannot load")
io.open("waiting", "w"):close()
for _ = 1, 1500 do
  local f = io.open("server_up")
  if f then f:close() break end
  tqx.rest(0.01)
end
local s = tqx.sound()
t.eq(s:load("tone.wav"), true, "a sound made after the server appeared loads")
t.eq(s:play(), true, "and plays")
t.eq(s.playing, true, "and is playing")
print("heard")
LUA
late=$SCRATCH/late
mkdir -m 700 -p "$late/home" "$late/runtime" "$late/state"
start_program env PULSE_SERVER="unix:$late/native" PULSE_SINK=late_sink ALSOFT_DRIVERS=pulse "$TQX_HOST" late.lua
for ((i = 0; i < 1000; i++)); do [[ -e waiting ]] && break; sleep 0.01; done
[[ -e waiting ]] || { cat "$PROGRAM_ERR" >&2; fail "the late-server script never got going"; }
env HOME="$late/home" PULSE_RUNTIME_PATH="$late/runtime" PULSE_STATE_PATH="$late/state" \
  pulseaudio --daemonize=no --exit-idle-time=-1 --system=false -n --use-pid-file=no \
  --load="module-native-protocol-unix auth-anonymous=1 socket=$late/native" \
  --load="module-null-sink sink_name=late_sink" --log-target="file:$late/pulse.log" \
  </dev/null >/dev/null 2>&1 &
late_pid=$!
on_exit "_stop_pid $late_pid"
for ((i = 0; i < 500; i++)); do
  PULSE_SERVER="unix:$late/native" timeout 2 pactl info >/dev/null 2>&1 && break
  sleep 0.02
done
touch server_up
status=$(wait_exit 30)
[[ $status == 0 ]] || { cat "$PROGRAM_ERR" >&2; fail "the late-server script exited with $status"; }
assert_eq heard "$(cat "$PROGRAM_OUT")" "sound after the server appeared"

# --- audio shut down under live sounds ------------------------------------------------------
# A window start-up that fails (here: no display) uninstalls audio, and the library frees every
# voice, mixer, sample and instance with it. Sounds made earlier must fail from then on and
# never touch what was freed.
cat >lost.lua <<'LUA'
local t = require("testlib")
local s = tqx.sound()
t.eq(s:load("tone.wav"), true, "load before the window")
s.loops = true
t.eq(s:play(), true, "play before the window")
t.eq(tqx.game_window("t", true), false, "a window without a display")
t.eq(s.playing, false, "the sound no longer plays")
t.eq(s:play(), false, "play after audio was shut down")
t.eq(s:pause(), false, "pause after audio was shut down")
s.gain = -5
t.eq(s.gain, 0, "gain after audio was shut down")
t.eq(s:load("tone.wav"), false, "load after audio was shut down")
s = nil
collectgarbage()
collectgarbage()
print("survived")
LUA
DISPLAY= timeout 30 "$TQX_HOST" lost.lua >lost.out 2>lost.err \
  || { cat lost.err >&2; fail "the script whose audio was shut down failed or crashed"; }
assert_eq survived "$(cat lost.out)" "sounds outliving their audio"
