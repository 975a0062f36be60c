#!/usr/bin/env bash
# Delay from a script's `play` to the sound on the sink: the first sound after a long silence
# (the output taken down, set up again by the play) beside a sound played while the output runs
# (another sound ended a second before). The sink is recorded throughout; each play's wall time
# is matched with its onset in the recording. Needs the test services:
#
#   tests/rig/with-services.sh bench/play_delay.sh [BUILD_DIR] [ROUNDS]
# In the suite: 1
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(cd "${1:-out}" && pwd)
rounds=${2:-5}
host=$out/game/tqx-host
work=$(mktemp -d)
trap 'kill "${rec:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"

sox -n -r 44100 -c 1 -b 16 blip.wav synth 0.05 sine 1000 gain -6
cat >delay.lua <<LUA
local ffi = require("ffi")
ffi.cdef[[
typedef struct { long tv_sec; long tv_nsec; } bench_timespec;
int clock_gettime(int clock, bench_timespec* t);
]]
local function now()
  local t = ffi.new("bench_timespec")
  ffi.C.clock_gettime(0, t)
  return tonumber(t.tv_sec) + tonumber(t.tv_nsec) * 1e-9
end
local out = assert(io.open("plays.txt", "w"))
local s = tqx.sound()
assert(s:load("blip.wav"))
local function play(kind)
  local t = now()
  s:play()
  out:write(string.format("%s %.6f\n", kind, t))
  out:flush()
end
tqx.rest(1)
for _ = 1, $rounds do
  tqx.rest(6) -- the output is taken down after 3 s of silence
  play("after_silence")
  tqx.rest(1)
  play("running")
end
tqx.rest(0.5)
LUA

parecord --device=ci_sink.monitor --file-format=wav --latency-msec=5 --rate=48000 \
  --channels=1 --format=s16le rec.wav </dev/null 2>/dev/null &
rec=$!
until [[ -f rec.wav ]] && (($(stat -c %s rec.wav) > 44)); do sleep 0.001; done
# The recording's first sample, in wall time: now, less what has already arrived.
rec0=$(awk -v n="$(date +%s.%N)" -v b="$(stat -c %s rec.wav)" 'BEGIN { printf "%.6f", n - (b - 44) / 96000 }')
"$host" delay.lua
sleep 0.3
kill -INT "$rec"
wait "$rec" 2>/dev/null || true
rec=

# Onset: the first sample above -40 dBFS at or after the play's own moment in the recording.
sox rec.wav -t dat - | awk -v rec0="$rec0" '
  FNR == NR { kind[++n] = $1; at[n] = $2 - rec0; next }
  /^;/ { next }
  { while (i < n && $1 >= at[i + 1] - 0.005) { i++; armed = 1 }
    if (armed && ($2 > 0.01 || $2 < -0.01)) {
      d = ($1 - at[i]) * 1000; sum[kind[i]] += d; cnt[kind[i]]++
      printf "%s: %.1f ms\n", kind[i], d
      armed = 0 } }
  END {
    for (k in cnt) printf "mean %s: %.1f ms over %d plays\n", k, sum[k] / cnt[k], cnt[k]
    if (cnt["running"] && cnt["after_silence"])
      printf "after a long silence, against while running: %+.1f ms\n",
        sum["after_silence"] / cnt["after_silence"] - sum["running"] / cnt["running"]
  }' plays.txt -
echo "(absolute figures include the recorder's own latency; the difference does not)"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
