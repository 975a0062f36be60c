#!/usr/bin/env bash
# Menu responsiveness: the time from a key reaching the window to the new item's text reaching
# speech-dispatcher's output module, beside speech-dispatcher's own hand-off time for the same
# text, and beside the answers of the player's quick keys (a level saved to settings.json, the
# speech rate set on the connection); Enter to the next menu's first word, the select cue played
# in between; and the CPU a menu uses while it waits for a key. Run under the test services:
#   tests/rig/with-services.sh bench/menu_latency.sh [build-dir] [RUNS]
# In the suite: 3
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(cd "${1:-out}" && pwd)
host=$out/game/tqx-host
[[ -x $host ]] || { echo "build first: $host is missing" >&2; exit 1; }
source tests/e2e/lib.sh
source bench/stamper.sh
scratch
runs=${2:-${RUNS:-40}}
start_stamper

# stats NAME VALUES...: median, mean and max of values in microseconds, printed in ms.
stats() {
  local name=$1
  shift
  printf '%s\n' "$@" | sort -n | awk -v name="$name" '
    { v[NR] = $1; s += $1 } END {
      printf "%-62s median %6.2f ms  mean %6.2f ms  max %6.2f ms  (n=%d)\n", name,
        v[int((NR + 1) / 2)] / 1000, s / NR / 1000, v[NR] / 1000, NR }'
}

# 1. speech-dispatcher's own hand-off: speak_any from a script to the module.
cat >handoff.lua <<'LUA'
local ffi = require("ffi")
ffi.cdef("typedef struct { long s; long ns; } b_ts; int clock_gettime(int, b_ts*);")
local function now_us()
  local t = ffi.new("b_ts")
  ffi.C.clock_gettime(0, t)
  return tonumber(t.s) * 1000000 + math.floor(tonumber(t.ns) / 1000)
end
tqx.game_window("Handoff bench", false) -- tqx.rest needs the platform up
local sr = tqx.screen_reader()
sr:speak_any("warm up")
local out = io.open("handoff.sent", "w")
for i = 1, tonumber(tqx.arg[3]) do
  local go = io.open("go") -- the bench says when the last message has arrived
  while not go do tqx.rest(0.0005); go = io.open("go") end
  go:close(); os.remove("go")
  out:write(string.format("%.0f", now_us()), "\n"); out:flush()
  sr:speak_any("item " .. i)
end
out:close()
LUA
: >"$stamps"
rm -f go
start_program "$host" handoff.lua "$runs"
wait_stamp "warm up" >/dev/null
handoff=()
for ((i = 1; i <= runs; i++)); do
  touch go
  arrived=$(wait_stamp "item $i")
  until [[ $(wc -l <handoff.sent) -ge $i ]]; do sleep 0.001; done
  sent=$(sed -n "${i}p" handoff.sent)
  handoff+=($((arrived / 1000 - sent)))
done
wait_exit >/dev/null

# 2. The menu: Down pressed on the window, the next item's text arriving at the module; first
# without the large-print view (a font that does not exist: the window stays blank), then with it,
# which is how the menu runs below.
mkdir -p data
cat >menu.lua <<'LUA'
tqx.game_window("Menu bench", true)
tqx.use_settings(os.getenv("PWD") .. "/data/")
local items = {}
for i = 1, 10 do items[i] = "item " .. i end
tqx.create_menu(items, {}):run_extended("", "", 1, true)
LUA
# menu_keys: RUNS presses of Down on the running menu; fills from_start and noop_time.
menu_keys() {
  from_start=()
  noop_time=()
  local pos=1 t0 t1 arrived
  for ((i = 1; i <= runs; i++)); do
    pos=$((pos % 10 + 1))
    t0=$(date +%s%N)
    xdotool key --delay 0 --window "$PROGRAM_WINDOW" Down
    arrived=$(wait_stamp "item $pos")
    from_start+=($(((arrived - t0) / 1000)))
    # What starting xdotool and reaching the X server costs before any key is sent.
    t0=$(date +%s%N)
    xdotool getwindowfocus >/dev/null
    t1=$(date +%s%N)
    noop_time+=($(((t1 - t0) / 1000)))
    sleep 0.05
  done
}
: >"$stamps"
GLOAM_MANOR_FONT=/nonexistent/font.ttf start_program "$host" menu.lua
find_window >/dev/null
wait_stamp "item 1" >/dev/null
menu_keys
no_view=("${from_start[@]}")
xdotool key --window "$PROGRAM_WINDOW" Escape
wait_exit >/dev/null
: >"$stamps"
start_program "$host" menu.lua
find_window >/dev/null
wait_stamp "item 1" >/dev/null
menu_keys
# The quick keys in the same menu, each answer alternating between two values.
music_key=()
rate_key=()
for ((i = 1; i <= runs; i++)); do
  if ((i % 2)); then keys=(Next F6) answers=("Music 90 percent." "Speech rate 10.")
  else keys=(Prior F5) answers=("Music 100 percent." "Speech rate 0."); fi
  t0=$(date +%s%N)
  xdotool key --delay 0 --window "$PROGRAM_WINDOW" "${keys[0]}"
  arrived=$(wait_stamp "${answers[0]}")
  music_key+=($(((arrived - t0) / 1000)))
  sleep 0.05
  t0=$(date +%s%N)
  xdotool key --delay 0 --window "$PROGRAM_WINDOW" "${keys[1]}"
  arrived=$(wait_stamp "${answers[1]}")
  rate_key+=($(((arrived - t0) / 1000)))
  sleep 0.05
done

# 3. CPU while the menu waits for a key.
# The main thread runs the menu; the audio library's mixer and the event threads are counted apart.
pid=$(program_pid)
ticks() { awk '{ print $14 + $15 }' "$1"; }
# The process's own line counts its threads that have ended too; a sum over task/ would drop them.
all_ticks() { ticks "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
idle_s=5
c0=$(ticks "/proc/$pid/task/$pid/stat")
a0=$(all_ticks "$pid")
sleep "$idle_s"
c1=$(ticks "/proc/$pid/task/$pid/stat")
a1=$(all_ticks "$pid")
xdotool key --window "$PROGRAM_WINDOW" Escape
wait_exit >/dev/null

# 3b. Enter: the key reaching the window, the next menu's intro text arriving at the module,
# with the game's own select cue played to its end in between (as every shell menu does).
select_cue=${SELECT_CUE:-${host%/*}/sounds/menu_select.opus}
[[ -f $select_cue ]] || { echo "no select cue at $select_cue" >&2; exit 1; }
cat >enter.lua <<LUA
tqx.game_window("Enter bench", true)
local items = {}
for i = 1, 10 do items[i] = "item " .. i end
local first = tqx.create_menu(items, {})
local cue = tqx.sound()
cue:load("$select_cue")
first.select = cue
local next_menu = tqx.create_menu({"next item"}, {})
while first:run_extended("", "first menu", 1, false) > 0 do
  next_menu:run_extended("", "next menu", 1, false)
end
LUA
: >"$stamps"
start_program "$host" enter.lua
find_window >/dev/null
wait_stamp "first menu" >/dev/null
enter_time=()
for ((i = 1; i <= runs; i++)); do
  t0=$(date +%s%N)
  xdotool key --delay 0 --window "$PROGRAM_WINDOW" Return
  arrived=$(wait_stamp "next menu")
  enter_time+=($(((arrived - t0) / 1000)))
  xdotool key --delay 0 --window "$PROGRAM_WINDOW" Escape
  wait_stamp "first menu" >/dev/null
  sleep 0.05
done
xdotool key --window "$PROGRAM_WINDOW" Escape
xdotool key --window "$PROGRAM_WINDOW" Escape
wait_exit >/dev/null

# 4. For comparison: the learn-sounds menu while a sound plays (it asks the keyboard back to
# back for Space).
mkdir snd
sox -n -r 44100 -c 1 -b 16 snd/long.wav synth 8 sine 440 vol 0.1
cat >learn.lua <<'LUA'
tqx.game_window("Learn bench", true)
tqx.learn_sounds("snd")
LUA
: >"$stamps"
start_program "$host" learn.lua
find_window >/dev/null
wait_stamp "long" >/dev/null
xdotool key --window "$PROGRAM_WINDOW" Return
sleep 0.5
pid=$(program_pid)
l0=$(ticks "/proc/$pid/task/$pid/stat")
sleep 3
l1=$(ticks "/proc/$pid/task/$pid/stat")
xdotool keydown --window "$PROGRAM_WINDOW" space
sleep 0.1
xdotool keyup space
sleep 0.2
xdotool key --window "$PROGRAM_WINDOW" Escape
wait_exit >/dev/null

echo "Menu benchmark, $runs samples each (times from CLOCK_REALTIME, module stamps by date):"
stats "speech-dispatcher hand-off (speak_any to module)" "${handoff[@]}"
stats "Down key to the next item at the module (from xdotool start)" "${from_start[@]}"
stats "the same without the large-print view" "${no_view[@]}"
stats "Enter key to the next menu's first word (select cue between)" "${enter_time[@]}"
stats "of which xdotool's own start and X connection (no key)" "${noop_time[@]}"
stats "Page Down/Up to the music level's answer (level saved)" "${music_key[@]}"
stats "F6/F5 to the speech rate's answer (rate set on the service)" "${rate_key[@]}"
cpu() { awk -v t="$2" -v hz="$hz" -v s="$3" \
  'BEGIN { printf "%-62s %.2f %% of one core (%d ticks in %d s)\n", ARGV[1], 100 * t / hz / s, t, s }' "$1"; }
cpu "CPU of the menu (main) thread while it waits for a key" $((c1 - c0)) "$idle_s"
cpu "CPU of the whole process then (audio mixer included)" $((a1 - a0)) "$idle_s"
cpu "CPU of the main thread in learn_sounds while a sound plays" $((l1 - l0)) 3
