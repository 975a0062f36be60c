#!/usr/bin/env bash
# What dropped keyboards cost: a script makes 100 keyboards and lets go of them, then rests while
# a key is held for 10 s (the key repeats, as players' keys do); prints the script host's growth
# in resident memory. A dropped keyboard not yet collected queues every key event. Run under the
# test services:
#   tests/rig/with-services.sh bench/dropped_keyboards.sh [build-dir] [SECONDS]
# In the suite: 1
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(cd "${1:-out}" && pwd)
held=${2:-10}
export SRC_DIR=$PWD TQX_HOST=$out/game/tqx-host
[[ -x $TQX_HOST ]] || { echo "build first: $TQX_HOST is missing" >&2; exit 1; }
source tests/e2e/lib.sh
scratch
cat >dropped.lua <<'LUA'
tqx.game_window("dropped keyboards", true)
for _ = 1, 100 do tqx.keyboard() end
io.open("ready", "w"):close()
while not io.open("done") do tqx.rest(0.05) end
LUA
start_script dropped.lua
for ((i = 0; i < 100; i++)); do [[ -e ready ]] && break; sleep 0.1; done
pid=$(program_pid)
rss_kb() { awk '/^VmRSS:/ { print $2 }' /proc/"$pid"/status; }
before=$(rss_kb)
hold Right "$held"
sleep 0.5
after=$(rss_kb)
printf 'resident memory: %d kB, then %d kB after a key held %d s with 100 dropped keyboards: %+d kB\n' \
  "$before" "$after" "$held" $((after - before))
touch done
wait_exit 10 >/dev/null
