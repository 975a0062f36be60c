#!/usr/bin/env bash
# Stops every process of one rig: those whose environment carries RIG_DIR=DIR.
#
#   watchdog.sh DIR RIG_PID   wait for the rig to end, however it ends (SIGKILL included), then
#                             stop them all and remove DIR (unless RIG_KEEP=1)
#   watchdog.sh --sweep DIR   stop them all now
#
# The environment is what marks them: the rig exports RIG_DIR before it starts anything, every
# child inherits it, and it survives double forks and new process groups (timeout, setsid).
# Run without RIG_DIR in its own environment, or it would find itself; started with setsid --fork,
# so that whoever kills the rig's process tree or group (ctest's time-out does) leaves it alone.
set -uo pipefail
# _start_time and _nap.
# shellcheck source=tests/rig/processes.sh
source "${BASH_SOURCE[0]%/*}/processes.sh"

# tagged DIR: PIDs of live processes whose environment holds RIG_DIR=DIR.
tagged() {
  local f pid
  # grep reads every environ in one process; -z: entries end in NUL, -x: the whole entry.
  while IFS= read -r f; do
    pid=${f#/proc/}
    pid=${pid%/environ}
    [[ $pid == "$$" || $pid == "$BASHPID" ]] && continue
    printf '%s\n' "$pid"
  done < <(env -u RIG_DIR grep -lzxF -- "RIG_DIR=$1" /proc/[0-9]*/environ 2>/dev/null)
}

sweep() {
  local dir=$1 pid i
  local -a pids
  # A process may start another while the first round runs: look again until none is left.
  for _ in 1 2 3; do
    mapfile -t pids < <(tagged "$dir")
    ((${#pids[@]})) || return 0
    kill -TERM "${pids[@]}" 2>/dev/null
    for ((i = 0; i < 40; i++)); do
      mapfile -t pids < <(tagged "$dir")
      ((${#pids[@]})) || break
      sleep 0.05
    done
    ((${#pids[@]})) && kill -KILL "${pids[@]}" 2>/dev/null
  done
  return 0
}

if [[ ${1:-} == --sweep ]]; then
  sweep "$2"
  exit 0
fi

dir=$1 rig=$2

born=$(_start_time "$rig")
[[ -n $born ]] || born=gone
while [[ $born != gone && $(_start_time "$rig") == "$born" ]]; do
  _nap 0.25
done
sweep "$dir"
[[ ${RIG_KEEP:-0} == 1 ]] || rm -rf -- "$dir"
