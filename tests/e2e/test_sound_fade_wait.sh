#!/usr/bin/env bash
# Fades and blocking playback as heard at the sink: a fade ends in silence with the sound
# stopped; play_sound_wait returns once the file has played through; what they log.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"
scratch
# Sound needs no window: without an X connection a display going away cannot end the program.
export DISPLAY=

sox -n -r 44100 -c 1 -b 16 five.wav synth 5 sine 440 gain -6
sox -n -r 44100 -c 1 -b 16 wait.wav synth 1.5 sine 550 gain -6
ffmpeg -loglevel error -y -i wait.wav -c:a libopus wait.opus

# Seconds since the epoch as a number, for timing from inside the script.
cat >clock.lua <<'LUA'
return function()
  local p = io.popen("date +%s.%N")
  local v = tonumber(p:read("*l"))
  p:close()
  return v
end
LUA

# --- a fade -------------------------------------------------------------------------------
cat >fade.lua <<'LUA'
local now = dofile("clock.lua")
local s = tqx.sound()
assert(s:load("five.wav"), "load")
s.gain = -7
assert(s:play(), "play")
tqx.rest(0.5)
local t0 = now()
tqx.fade(s)
print("seconds " .. (now() - t0))
print("playing " .. tostring(s.playing))
print("gain " .. s.gain)
tqx.rest(1.0)
LUA
record_start fade.wav
"$TQX_HOST" fade.lua >fade.out 2>fade.err </dev/null &
pid=$!
timeout 20 tail --pid=$pid -f /dev/null || fail "the fade script did not end"
wait $pid || { cat fade.err >&2; fail "the fade script failed"; }
record_stop

assert_eq "playing false" "$(grep '^playing' fade.out)" "the sound after tqx.fade"
assert_between -50.001 -49.999 "$(awk '/^gain/ { print $2 }' fade.out)" "gain after tqx.fade (dB)"
assert_between 2.4 3.5 "$(awk '/^seconds/ { print $2 }' fade.out)" "time tqx.fade takes (s)"
# Heard: at -7 dB before the fade, louder as it starts (it sets 0 dB first), then digital
# silence once it has stopped the sound.
trim_silence fade.wav fade.trim.wav
sox fade.trim.wav fade.head.wav trim 0 0.4
sox fade.trim.wav fade.start.wav trim 0.53 0.1
head=$(sound_level fade.head.wav)
assert_between -25 -19 "$head" "level before the fade (dBFS)"
assert_between 3 10 "$(awk -v a="$(sound_level fade.start.wav)" -v b="$head" 'BEGIN { print a - b }')" \
  "level rise as the fade starts from 0 dB (dB)"
# Above -60 dBFS for the 0.5 s before the fade and until the gain falls to about -45 dB.
assert_between 2.3 3.3 "$(sound_duration fade.trim.wav)" "audible part of the recording (s)"
sox fade.wav fade.tail.wav reverse trim 0 0.5 reverse
assert_eq -200 "$(sound_level fade.tail.wav)" "level after the fade, in the script's last second"

# --- play_sound_wait ----------------------------------------------------------------------
cat >wait.lua <<'LUA'
local now = dofile("clock.lua")
local t0 = now()
tqx.play_sound_wait("wait.opus")
print("file " .. (now() - t0))
local s = tqx.sound()
assert(s:load("wait.wav"), "load")
t0 = now()
tqx.play_sound_wait_loaded(s)
print("loaded " .. (now() - t0))
print("playing " .. tostring(s.playing))
t0 = now()
tqx.play_sound_wait("missing.opus")
print("missing " .. (now() - t0))
tqx.play_sound_wait_loaded(tqx.sound())
tqx.play_sound_wait_loaded(nil)
LUA
record_start wait.wav.rec
"$TQX_HOST" wait.lua >wait.out 2>wait.err </dev/null &
pid=$!
timeout 20 tail --pid=$pid -f /dev/null || fail "the wait script did not end"
wait $pid || { cat wait.err >&2; fail "the wait script failed"; }
record_stop

assert_between 1.35 2.2 "$(awk '/^file/ { print $2 }' wait.out)" "play_sound_wait of a 1.5 s file (s)"
assert_between 1.35 2.2 "$(awk '/^loaded/ { print $2 }' wait.out)" "play_sound_wait_loaded of a 1.5 s sound (s)"
assert_eq "playing false" "$(grep '^playing' wait.out)" "the sound after play_sound_wait_loaded"
assert_between 0 0.2 "$(awk '/^missing/ { print $2 }' wait.out)" "play_sound_wait of a missing file (s)"
# Both plays were heard in full: two 1.5 s tones, one after the other.
mv wait.wav.rec wait.rec.wav
trim_silence wait.rec.wav wait.trim.wav
assert_between 2.9 3.4 "$(sound_duration wait.trim.wav)" "the two waited-for plays, heard (s)"
assert_between 545 555 "$(sound_freq wait.trim.wav)" "their frequency (Hz)"
expected=$'Could not load sound missing.opus.\nCould not play sound file.\nCould not play sound file.'
assert_eq "$expected" "$(cat errors.log)" "errors.log after the waits"
