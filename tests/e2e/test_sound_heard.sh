#!/usr/bin/env bash
# What the 2D sound engine really sends to the output, recorded from the PulseAudio sink: pan,
# gain and pitch of a sound, a named mixer, and a pooled looping sound cut off beyond
# max_distance. The script stops at named phases; each phase is recorded while it holds.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"
scratch
# Sound needs no window: without an X connection a display going away cannot end the program.
export DISPLAY=

sox -n -r 44100 -c 1 -b 16 tone.wav synth 2 sine 440 gain -6
ffmpeg -loglevel error -y -i tone.wav -c:a libopus tone.opus
sox -n -r 44100 -c 1 -b 16 loop.wav synth 0.5 sine 330 gain -6

cat >heard.lua <<'LUA'
local phase = require("phases")

local s = tqx.sound()
assert(s:load("tone.opus"), "load tone.opus")
s.loops = true
assert(s:play(), "play")
s.pan = -100 phase("left")
s.pan = 100 phase("right")
s.pan = 0 phase("gain0")
s.gain = -20 phase("gain20")
s.gain = 0 s.pitch = 200 phase("pitch200")
s:stop()

local m = tqx.sound()
assert(m:load("tone.opus", "music"), "load onto the music mixer")
m.loops = true
m:play() phase("music") m:stop()

local pool = tqx.sound_pool(4)
pool.max_distance = 10
local h = pool:play_2d("loop.wav", 0, 0, 0, 5, 0, true)
assert(h == 0, "pooled looping sound")
phase("pool_near")
pool:update_listener_2d(-20, 0, 0) phase("pool_away")
pool:update_listener_2d(0, 0, 0) phase("pool_back")
pool:destroy_all()

-- A tuning change reaches only sounds started after it.
pool.max_distance = 0
pool:play_2d("loop.wav", 0, 0, 0, 5, 0, true)
pool.pan_step = 20
pool:update_listener_2d(0, 0, 0) phase("tuning_old")
pool:destroy_all()
pool:play_2d("loop.wav", 0, 0, 0, 5, 0, true) phase("tuning_new")
pool:destroy_all()
LUA

phases=(left right gain0 gain20 pitch200 music pool_near pool_away pool_back tuning_old tuning_new)
LUA_PATH="$SCRIPTS/?.lua;;" start_program "$TQX_HOST" heard.lua
record_phases "${phases[@]}"
status=$(wait_exit 20)
[[ $status == 0 ]] || { cat "$PROGRAM_ERR" >&2; fail "script exited with $status"; }

lvl() { sound_level "$1.cut.wav" ${2:-}; }
diff_db() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f\n", a - b }'; }

# Pan: the far channel at least 20 dB below the near one.
assert_between 20 200 "$(diff_db "$(lvl left 1)" "$(lvl left 2)")" "pan -100: left minus right (dB)"
assert_between 20 200 "$(diff_db "$(lvl right 2)" "$(lvl right 1)")" "pan 100: right minus left (dB)"
# Gain: -20 dB lowers the recorded level by 20 dB (within 1 dB).
assert_between 19 21 "$(diff_db "$(lvl gain0)" "$(lvl gain20)")" "gain 0 minus gain -20 (dB)"
# Pitch: 200 doubles the frequency.
assert_between 435 445 "$(sound_freq gain0.cut.wav)" "frequency at pitch 100 (Hz)"
assert_between 870 890 "$(sound_freq pitch200.cut.wav)" "frequency at pitch 200 (Hz)"
# A named mixer reaches the output as loudly as the default one.
assert_between -1 1 "$(diff_db "$(lvl music)" "$(lvl gain0)")" "music mixer against default (dB)"
# The pooled looping sound: heard within max_distance, silent beyond, heard again on return.
assert_between -30 0 "$(lvl pool_near)" "pooled loop 5 away (dBFS)"
assert_between -200 -90 "$(lvl pool_away)" "pooled loop 20 beyond max_distance (dBFS)"
assert_between -30 0 "$(lvl pool_back)" "pooled loop back within range (dBFS)"
assert_between 325 335 "$(sound_freq pool_back.cut.wav)" "pooled loop frequency (Hz)"
# pan_step 1 gives pan 5 at 5 units (about 4 dB between the channels), pan_step 20 full right.
assert_between 2 7 "$(diff_db "$(lvl tuning_old 2)" "$(lvl tuning_old 1)")" \
  "sound started before pan_step = 20: right minus left (dB)"
assert_between 20 200 "$(diff_db "$(lvl tuning_new 2)" "$(lvl tuning_new 1)")" \
  "sound started after pan_step = 20: right minus left (dB)"
