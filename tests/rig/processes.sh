# shellcheck shell=bash
# Process helpers shared by the rig (with-services.sh) and the test library (tests/e2e/lib.sh):
# a cheap pause, whether a process lives and when it started, stopping one, whether a unix socket
# listens. The watchdog (watchdog.sh) uses them too.

# A pause that starts no process (a read from a pipe that nobody writes to, with a time-out):
# many tests poll at once, so polling stays cheap.
exec {_nap_fd}<> <(:)
_nap() { read -r -t "$1" -u "$_nap_fd" _ || true; }

# _alive PID: the process exists and is not a zombie (one not reaped yet still has a /proc entry).
# (Not $(<file): a vanished file there ends the whole shell under set -e, even after ||.)
_alive() {
  local state
  { read -r state </proc/"$1"/stat; } 2>/dev/null || return 1
  state=${state##*) }
  [[ ${state%% *} != Z ]]
}

# _ours PID: PID is alive and a child of this shell (or of the shell this subshell came from).
# Once a child has ended and been reaped, the kernel may give its PID to any other process: on
# a busy machine running many tests, PIDs come round again within minutes. Signalling a stored
# PID without this check can stop another test's program or rig.
_ours() {
  local stat state ppid
  { read -r stat </proc/"$1"/stat; } 2>/dev/null || return 1
  stat=${stat##*) }
  read -r state ppid _ <<<"$stat"
  [[ $state != Z && ($ppid == "$$" || $ppid == "$BASHPID") ]]
}

# _start_time PID: when PID started (clock ticks since boot), which tells it from a later process
# given the same PID; nothing if it is gone or a zombie.
_start_time() {
  local stat
  local -a f
  { read -r stat </proc/"$1"/stat; } 2>/dev/null || return 0
  read -r -a f <<<"${stat##*) }"
  [[ ${f[0]} != Z ]] && printf '%s\n' "${f[19]}"
  return 0
}

# _stop_pid PID [SIGNAL] [NAME]: signal PID (TERM unless given), give it 3 s, then kill it,
# saying so when NAME is given; reap it. Only a child of this shell is signalled.
_stop_pid() {
  local pid=$1 sig=${2:-TERM} name=${3:-} i
  if _ours "$pid"; then
    kill -"$sig" "$pid" 2>/dev/null || true
    for ((i = 0; i < 60; i++)); do
      _alive "$pid" || break
      _nap 0.05
    done
    if _ours "$pid"; then
      [[ -n $name ]] && printf 'rig: %s (pid %s) ignored SIG%s for 3 s; killing it\n' \
        "$name" "$pid" "$sig" >&2
      kill -KILL "$pid" 2>/dev/null || true
    fi
  fi
  wait "$pid" 2>/dev/null || true
}

# socket_listening SOCKET: a listening unix socket is bound to SOCKET.
socket_listening() {
  awk -v p="$1" '$NF == p && $4 == "00010000" { found = 1 } END { exit !found }' /proc/net/unix
}
