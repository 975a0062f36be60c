#!/usr/bin/env bash
# Time from starting gloam-manor to the main menu's first item being spoken, and the program's
# peak memory by then, for each way tests/e2e/hostile_house_server.lua attacks the house download
# (and, run as root, a name server that never answers). Needs the test services:
#
#   tests/rig/with-services.sh bench/shell_start_hostile_server.sh [BUILD_DIR] [MODE...]
#
# A start that reaches no menu within 100 s is reported as such.
# In the suite: endless_header redirect_silent
set -euo pipefail
cd "$(dirname "$0")/.."
SRC_DIR=$PWD
out=$(cd "${1:-out}" && pwd)
shift || true
modes=("$@")
((${#modes[@]})) || modes=(chunk_7fffffff chunk_fffffffff endless_header many_headers
  redirect_silent redirect_trickle silent_dns)
if [[ " ${modes[*]} " == *" silent_dns "* && -z ${BENCH_IN_NAMESPACE:-} ]] &&
  unshare -m true 2>/dev/null; then
  BENCH_IN_NAMESPACE=1 exec unshare -m -- bash "$0" "$out" "${modes[@]}"
fi
export SRC_DIR GAME_DIR=$out/game GLOAM_MANOR=$out/game/gloam-manor
source tests/e2e/lib.sh

game_folder menu_select.opus menu_move.opus
saved=$(house_file)
mkdir -p "$(dirname "$saved")"
for mode in "${modes[@]}"; do
  if [[ $mode == silent_dns ]]; then
    [[ -n ${BENCH_IN_NAMESPACE:-} ]] || { echo "$mode: skipped (no mount namespace)"; continue; }
    dns=127.$((RANDOM % 200 + 20)).$((RANDOM % 250 + 1)).53
    _house_server dns hostile_house_server.lua silent_dns "$SCRATCH/dns.port" "$dns"
    printf 'nameserver %s\noptions timeout:15 attempts:1\n' "$dns" >resolv.conf
    mount --bind "$PWD/resolv.conf" /etc/resolv.conf
    export GLOAM_MANOR_HOUSE_URL=http://gameinfo.gloam-manor.test/gloam-manor-v2.json
  else
    _house_server "$mode" hostile_house_server.lua "$mode" "$SCRATCH/$mode.port"
  fi
  printf '%s' '[{"name":"attic","sound":"","testing":0,"games":[]}]' >"$saved"
  forget_spoken
  t0=$(now)
  start_program "$GLOAM_MANOR"
  pid=$(program_pid)
  w=$(timeout 20 xdotool search --sync --onlyvisible --pid "$pid" | head -1)
  peak=0 took=
  deadline=$(deadline_in 100)
  while before "$deadline"; do
    hwm=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status" 2>/dev/null) || hwm=
    [[ -n $hwm ]] && peak=$hwm
    if grep -Fxq "Single game play" "$RIG_SPOKEN"; then took="$(since "$t0") s"; break; fi
    kill -0 "$pid" 2>/dev/null || { took="none (the game ended after $(since "$t0") s)"; break; }
    xdotool keydown --window "$w" space >/dev/null 2>&1 || true
    sleep 0.02
    xdotool keyup --window "$w" space >/dev/null 2>&1 || true
  done
  echo "$mode: main menu after ${took:-none within 100 s}, peak memory $((peak / 1024)) MB"
  stop_program || true
  [[ $mode != silent_dns ]] || umount /etc/resolv.conf
done
