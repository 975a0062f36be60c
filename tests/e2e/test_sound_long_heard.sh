#!/usr/bin/env bash
# A long sound as heard at the sink while the rest of it is still being decoded: it starts with
# its play, not at the script's next rest or sound call, and plays through to its end without a
# gap or a click where the decoded parts join, across a stretch of the script without rests too.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"
scratch
# Sound needs no window: without an X connection a display going away cannot end the program.
export DISPLAY=

sox -n -r 44100 -c 1 -b 16 mark.wav synth 0.2 sine 1000 gain -6
sox -n -r 48000 -c 1 -b 16 long.wav synth 10 sine 440 gain -12
ffmpeg -loglevel error -y -i long.wav -c:a libopus long.opus

# The marker (left) and the long sound (right) are started together; then the script neither
# rests nor touches a sound for 1.2 s.
cat >long.lua <<'LUA'
local mark = tqx.sound()
assert(mark:load("mark.wav"), "load mark.wav")
mark.pan = -100
local long = tqx.sound()
assert(long:load("long.opus"), "load long.opus")
long.pan = 100
tqx.rest(0.5)
assert(mark:play(), "play mark")
assert(long:play(), "play long")
os.execute("sleep 1.2")
while long.playing do tqx.rest(0.01) end
tqx.rest(0.3)
LUA
record_start long.rec.wav
"$TQX_HOST" long.lua >long.out 2>long.err </dev/null &
pid=$!
timeout 40 tail --pid=$pid -f /dev/null || fail "the script did not end"
wait $pid || { cat long.err >&2; fail "the script failed"; }
record_stop

# Onsets: the first sample above -40 dBFS in each channel.
read -r left right < <(sox long.rec.wav -t dat - | awk '
  /^;/ { next }
  l == "" && ($2 > 0.01 || $2 < -0.01) { l = $1 }
  r == "" && ($3 > 0.01 || $3 < -0.01) { r = $1 }
  l != "" && r != "" { print l, r; exit }' || true)
[[ -n ${left:-} && -n ${right:-} ]] || fail "marker and long sound both heard"
assert_between -0.15 0.15 "$(awk -v l="$left" -v r="$right" 'BEGIN { print r - l }')" \
  "start of the long sound after the marker's (s)"

# The long sound whole: ten seconds without a stretch of silence and without a jump between two
# samples larger than the tone's own steepest step (0.014 at this level) allows.
sox long.rec.wav long.right.wav remix 2
trim_silence long.right.wav long.trim.wav
assert_between 9.8 10.3 "$(sound_duration long.trim.wav)" "heard length of the long sound (s)"
gaps=$(ffmpeg -nostdin -hide_banner -i long.trim.wav -af silencedetect=noise=-50dB:d=0.005 \
  -f null - 2>&1 | grep -c silence_start || true)
assert_eq 0 "$gaps" "silences within the long sound"
jump=$(sox long.trim.wav -t dat - | awk '/^;/ { next }
  { if (n++) { d = $2 - p; if (d < 0) d = -d; if (d > m) m = d } p = $2 }
  END { printf "%.4f\n", m }')
assert_between 0 0.05 "$jump" "largest step between two samples of the long sound"
echo "ok - a long sound starts with its play and plays through its parts without a seam"
