#!/usr/bin/env bash
# Every kind of file the 3D sounds play also plays as a 2D sound: PCM WAV of 8, 16, 24 and 32
# bits, float WAV, Vorbis, Opus, FLAC and MP3, at 44.1 and 48 kHz, each recorded from the sink
# and heard whole, at its own length and pitch.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"
scratch
export DISPLAY=

# Each made from the 48 kHz or 44.1 kHz source tone.
formats=(u8.wav s16.wav s24.wav s32.wav f32.wav vorbis.ogg opus.opus flac.flac mp3.mp3)
sox -n -r 48000 -c 1 -b 16 tone48.wav synth 0.8 sine 440 gain -6
sox -n -r 44100 -c 2 -b 16 tone44.wav synth 0.8 sine 440 gain -9
sox tone48.wav -b 8 -e unsigned-integer u8.wav
sox tone44.wav -b 16 s16.wav
sox tone48.wav -b 24 s24.wav
sox tone44.wav -b 32 -e signed-integer s32.wav
sox tone48.wav -b 32 -e floating-point f32.wav
ffmpeg -loglevel error -y -i tone44.wav -c:a libvorbis vorbis.ogg
ffmpeg -loglevel error -y -i tone48.wav -c:a libopus opus.opus
sox tone48.wav -b 24 flac.flac
ffmpeg -loglevel error -y -i tone44.wav -c:a libmp3lame -b:a 128k mp3.mp3
# A long file, whose end is decoded only when it is needed: panned hard left and pitched up by
# half before its play, as a script would, and heard whole with both settings.
sox -n -r 48000 -c 1 -b 16 long.wav synth 7.5 sine 440 gain -6
ffmpeg -loglevel error -y -i long.wav -c:a libopus long.opus

{
  echo 'local names = {'
  printf '  "%s",\n' "${formats[@]}"
  echo '  "long.opus",'
  echo '}'
  cat <<'LUA'
-- Each file: loaded, then played once between "at_" and "done_" markers the test records around.
local markers = require("markers")
local wait_for, mark = markers.wait_for, markers.mark
for _, name in ipairs(names) do
  local s = tqx.sound()
  if not s:load(name) then error("tqx.sound():load(" .. name .. ") failed") end
  if name == "long.opus" then
    s.pan = -100
    s.pitch = 150
  end
  mark("at_" .. name)
  wait_for("go_" .. name)
  assert(s:play(), "play " .. name)
  for _ = 1, 1000 do
    if not s.playing then break end
    tqx.rest(0.01)
  end
  tqx.rest(0.2)
  mark("done_" .. name)
end
LUA
} >formats.lua

start_script --no-window formats.lua
for name in "${formats[@]}"; do
  wait_marker "at_$name"
  record_start "$name.rec.wav"
  touch "go_$name"
  wait_marker "done_$name"
  record_stop
  trim_silence "$name.rec.wav" "$name.heard.wav"
  assert_between 0.77 1.0 "$(sound_duration "$name.heard.wav")" "$name heard for (s)"
  assert_between 435 445 "$(sound_freq "$name.heard.wav")" "$name heard at (Hz)"
done
wait_marker at_long.opus
record_start long.rec.wav
touch go_long.opus
wait_marker done_long.opus
record_stop
trim_silence long.rec.wav long.heard.wav
assert_between 4.95 5.3 "$(sound_duration long.heard.wav)" "long file at pitch 150 heard for (s)"
assert_between 655 665 "$(sound_freq long.heard.wav)" "long file at pitch 150 heard at (Hz)"
assert_between 20 200 "$(awk -v l="$(sound_level long.heard.wav 1)" -v r="$(sound_level long.heard.wav 2)" \
  'BEGIN { print l - r }')" "long file at pan -100: left minus right (dB)"
status=$(wait_exit 20)
[[ $status == 0 ]] || { cat "$PROGRAM_ERR" >&2; fail "script exited with $status"; }
