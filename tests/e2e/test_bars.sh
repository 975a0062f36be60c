#!/usr/bin/env bash
# The power and direction bars: automatic sweeps, the player's sweep and its keys, a bad file.
set -euo pipefail
: "${TQX_HOST:?}" "${SRC_DIR:?}"
source "$SRC_DIR/tests/e2e/lib.sh"
scratch

tone loop.wav 0.2 500

# bar.lua KIND TARGET MIN MAX WAIT [window]: one bar call; writes its result and seconds taken.
cat >bar.lua <<'LUA'
local a = tqx.arg
local kind, target, min, max, wait = a[3], tonumber(a[4]), tonumber(a[5]), tonumber(a[6]), tonumber(a[7])
if a[8] == "window" then tqx.game_window("Bar test", true) end
local ffi = require("ffi")
ffi.cdef("typedef struct { long s; long ns; } bar_ts; int clock_gettime(int, bar_ts*);")
local function now()
  local t = ffi.new("bar_ts")
  ffi.C.clock_gettime(1, t)
  return tonumber(t.s) + tonumber(t.ns) * 1e-9
end
local file = a[9] or "loop.wav"
local t0 = now()
local r = tqx[kind .. "_bar"](file, target, min, max, wait)
local f = io.open("result", "w")
f:write(r, " ", string.format("%.3f", now() - t0), "\n")
f:close()
LUA

# auto KIND TARGET MIN MAX: runs without keys; prints the result and the seconds.
auto() {
  rm -f result
  timeout 30 "$TQX_HOST" bar.lua "$1" "$2" "$3" "$4" 0.01 || fail "bar run failed"
  cat result
}

echo "# automatic sweeps"
read -r r secs < <(auto power 80 50 150)
assert_eq 81 "$r" "power_bar(80, 50, 150) ends one above its target"
assert_between 0.31 3 "$secs" "seconds for 31 steps of 0.01 s"
read -r r secs < <(auto direction 20 -50 50)
assert_eq 20 "$r" "direction_bar(20, -50, 50) ends on its target"
assert_between 0.71 3 "$secs" "seconds for 71 steps of 0.01 s"
read -r r secs < <(auto power 200 50 100)
assert_eq 201 "$r" "power_bar ignores max when automatic"

echo "# a sound file that cannot be loaded"
rm -f errors.log
timeout 30 "$TQX_HOST" bar.lua power 80 50 150 0.01 no-window missing.wav
assert_eq -100 "$(cut -d' ' -f1 result)" "power_bar with a missing file"
assert_eq "Could not load power bar sound." "$(cat errors.log)" "its log line"
timeout 30 "$TQX_HOST" bar.lua direction 0 -50 50 0.01 no-window missing.wav
assert_eq -100 "$(cut -d' ' -f1 result)" "direction_bar with a missing file"
assert_eq "Could not load direction bar sound." "$(cat errors.log)" "its log line"

# interactive KIND TARGET MIN MAX: starts the bar with a window and waits until its sweep is heard
# on the sink: the bar reads keys from the moment its sound plays (the window comes before it, and
# on a busy machine the sound can follow it late). A moment more lets the sweep take some steps.
interactive() {
  local rec i level=-200
  rm -f result sweep.raw
  parecord --device=ci_sink.monitor --raw --latency-msec=20 --rate=48000 --channels=2 \
    --format=s16le sweep.raw </dev/null 2>/dev/null &
  rec=$!
  start_program "$TQX_HOST" bar.lua "$1" "$2" "$3" "$4" 0.01 window
  find_window >/dev/null || fail "no window"
  # The last 50 ms recorded, every 20 ms, for at most 10 s.
  for ((i = 0; i < 500; i++)); do
    level=$(tail -c 9600 sweep.raw 2>/dev/null |
      sox -t raw -r 48000 -e signed -b 16 -c 2 - -n stats 2>&1 |
      awk '$1 == "RMS" && $2 == "lev" { print ($4 == "-inf") ? -200 : $4; exit }')
    awk -v l="${level:--200}" 'BEGIN { exit !(l > -60) }' && break
    sleep 0.02
  done
  kill -INT "$rec" 2>/dev/null || true
  wait "$rec" 2>/dev/null || true
  awk -v l="${level:--200}" 'BEGIN { exit !(l > -60) }' || fail "the bar's sweep was never heard"
  sleep 0.2
}

echo "# the player's sweep: Space stops it on the value reached"
record_start sweep.wav
interactive power -1 50 150
tap space
expect_exit 0
record_stop
read -r r secs <result
assert_between 51 150 "$r" "power_bar stopped with Space (pitch %)"
assert_between -60 0 "$(sound_level sweep.wav)" "dB of the sweeping sound"
interactive direction 999 -50 50
tap space
expect_exit 0
read -r r secs <result
assert_between -49 50 "$r" "direction_bar(999) asks the player; Space stops it (pan)"

echo "# Backspace, Escape and Alt+F4 cancel"
interactive power 10 50 150
record_start cancel.wav
tap BackSpace
sleep 0.3
record_stop
expect_exit 0
assert_eq -101 "$(cut -d' ' -f1 result)" "Backspace"
trim_silence cancel.wav cancel_trim.wav
assert_between 0 0.4 "$(sound_duration cancel_trim.wav)" "seconds heard after Backspace (silenced)"
interactive direction -60 -50 50
tap Escape
expect_exit 0
assert_eq -100 "$(cut -d' ' -f1 result)" "Escape"
interactive power -1 50 150
hold Alt_L
tap F4
xdotool keyup Alt_L
expect_exit 0
assert_eq -100 "$(cut -d' ' -f1 result)" "Alt+F4"
echo "all bar checks passed"
