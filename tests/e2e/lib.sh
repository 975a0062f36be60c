# shellcheck shell=bash
# The one helper library of the whole-program tests (tests/e2e/test_*.sh), each run by ctest under
# a rig of its own (tests/rig/with-services.sh): a scratch folder, starting the game or a script,
# keys pressed as a person presses them, what was spoken, sound recorded from the sink.
#
# Source it first thing: source "$SRC_DIR/tests/e2e/lib.sh" (set -euo pipefail is fine). ctest
# gives every test SRC_DIR, GAME_DIR, GLOAM_MANOR and TQX_HOST. A helper whose name says "wait"
# waits for its condition with a time-out and fails the test when it is not met; fail and the
# assert_* helpers end the test. On exit, programs, recorders and servers started here are
# stopped: a test that sets its own EXIT trap should call cleanup_programs from it (or add
# commands with on_exit instead).
#
#   start:  start_game [ARGS]        the game in the scratch folder; waits for its window
#           start_script FILE [ARGS] the script host on FILE; waits for its window
#                                    (--no-window FILE: a driven script that opens it later)
#           start_program PROG [ARGS] anything else; find_window waits for its window
#           wait_exit [S] prints the status; expect_exit STATUS [S] [WHAT] checks it
#   keys:   tap KEY...               press and release, each held 0.1 s (long enough for the
#                                    program's next look), one after another
#           hold KEY [SECONDS]       press; release after SECONDS, or leave it down for release KEY
#           type_text TEXT           type a text, 50 ms a character
#   speech: wait_spoken_line TEXT [S]    a message exactly TEXT
#           wait_spoken_prefix TEXT [S]  a message starting with TEXT
#           wait_spoken_match ERE [S]    a message matching the extended regular expression
#           wait_spoken_count N [S]      at least N messages
#           spoken_prefix_within TEXT S  true if one starting with TEXT comes within S s
#           not_spoken_line TEXT, expect_spoken_lines WHAT LINE..., last_spoken_prefix TEXT,
#           spoken (all, one a line), forget_spoken (start the record afresh)
#   sound:  record_start FILE / record_stop, sound_level, sound_peak, sound_freq...
#           wait_heard [S] [DB]          the sink carries sound (louder than DB dBFS)
#           sink_from_now FILE, wait_sink ERE S WHAT  sound and quiet over time, as recorded
#
# Settings: PROGRAM_TIMEOUT (s, default 60) bounds each program.
#
# Variables set here (EXIT_STATUS, PROGRAM_OUT...) are for the test that sources this file.
# shellcheck disable=SC2034,SC2119,SC2120

# A test without its services fails at once, saying which one is missing.
_rig_missing=
[[ -n ${RIG_DIR:-} ]] || _rig_missing+="; the rig's folder (RIG_DIR)"
[[ -n ${DISPLAY:-} ]] || _rig_missing+="; the display (DISPLAY)"
[[ -n ${PULSE_SERVER:-} ]] || _rig_missing+="; the sound server (PULSE_SERVER)"
[[ -n ${SPEECHD_ADDRESS:-} && -n ${RIG_SPOKEN:-} ]] ||
  _rig_missing+="; the speech service (SPEECHD_ADDRESS and RIG_SPOKEN)"
if [[ -n $_rig_missing ]]; then
  printf 'FAIL: no test services: %s not set; run the test under tests/rig/with-services.sh\n' \
    "${_rig_missing#; }" >&2
  exit 1
fi
unset _rig_missing

# Driven scripts (tests/e2e/scripts) and the script tests' own helpers are found on LUA_PATH.
SCRIPTS=${SRC_DIR:+$SRC_DIR/tests/e2e/scripts}

_say() { printf 'rig: %s\n' "$*" >&2; }

# ---- waiting, processes --------------------------------------------------------------------------
# _nap, _alive, _stop_pid and socket_listening, shared with the rig.
# shellcheck source=tests/rig/processes.sh
source "${BASH_SOURCE[0]%/*}/../rig/processes.sh"

# ---- clean-up ---------------------------------------------------------------------------------

_owned=()     # wrappers and recorders started by this shell
_on_exit_cmds=()

on_exit() { _on_exit_cmds+=("$1"); }

# Deadlines in microseconds from EPOCHREALTIME (the locale may make its point a comma).
deadline_in() {
  local now=${EPOCHREALTIME//[!0-9]/}
  awk -v n="$now" -v s="$1" 'BEGIN { printf "%.0f\n", n + s * 1e6 }'
}
before() { ((${EPOCHREALTIME//[!0-9]/} < $1)); }

cleanup_programs() {
  local cmd pid
  for cmd in "${_on_exit_cmds[@]}"; do
    eval "$cmd" || true
  done
  _on_exit_cmds=()
  [[ -n ${_rec_pid:-} ]] && record_stop 2>/dev/null
  for pid in "${_owned[@]}"; do
    _stop_program "$pid"
  done
  _owned=()
}

trap cleanup_programs EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# ---- assertions -------------------------------------------------------------------------------

fail() {
  printf 'FAIL: %s\n' "$*" >&2
  exit 1
}

# assert_eq EXPECTED ACTUAL WHAT
assert_eq() {
  if [[ $1 == "$2" ]]; then
    printf 'ok: %s = [%s]\n' "$3" "$2"
  else
    fail "$3: expected [$1], got [$2]"
  fi
}

# assert_between LOW HIGH ACTUAL WHAT: numeric LOW <= ACTUAL <= HIGH.
assert_between() {
  if awk -v lo="$1" -v hi="$2" -v x="$3" 'BEGIN { exit !(x + 0 == x && x >= lo && x <= hi) }'; then
    printf 'ok: %s = %s (within %s..%s)\n' "$4" "$3" "$1" "$2"
  else
    fail "$4: expected $1..$2, got [$3]"
  fi
}

# ---- scratch folder ---------------------------------------------------------------------------

# scratch: make a fresh working folder with its own HOME and cd into it; sets SCRATCH.
scratch() {
  SCRATCH=$(mktemp -d "${RIG_DIR:-${TMPDIR:-/tmp}}/scratch.XXXXXXXX")
  export SCRATCH
  mkdir -p "$SCRATCH/home"
  export HOME=$SCRATCH/home
  export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share \
    XDG_CACHE_HOME=$HOME/.cache XDG_STATE_HOME=$HOME/.local/state
  cd "$SCRATCH" || return 1
}

_need_scratch() {
  [[ -n ${SCRATCH:-} && -d $SCRATCH ]] || scratch
}

# ---- the program under test -------------------------------------------------------------------

# The wrapper between the test and `timeout`: it writes the exit status to a file, so the status
# can be read from any subshell (as in st=$(wait_exit)), and passes signals on to timeout,
# which hands them to the program's whole process group.
_supervise() {
  local status_file=$1 limit=$2 child='' status stop=''
  shift 2
  trap - EXIT
  trap 'stop=1; [[ -n $child ]] && kill -TERM "$child" 2>/dev/null' TERM INT HUP
  set +e
  timeout --kill-after=5 "$limit" "$@" &
  child=$!
  [[ -n $stop ]] && kill -TERM "$child" 2>/dev/null
  while :; do
    wait "$child"
    status=$?
    # A trapped signal cuts wait short while the child still runs.
    _alive "$child" || break
  done
  printf '%s\n' "$status" >"$status_file.tmp"
  mv "$status_file.tmp" "$status_file"
  exit "$status"
}

# start_program PROGRAM [ARGS...]: start PROGRAM in the background in the current folder, bounded by
# PROGRAM_TIMEOUT. Sets PROGRAM_PID (signal it to stop the program), PROGRAM_OUT and PROGRAM_ERR (its stdout and
# stderr files).
start_program() {
  _need_scratch
  _run_count=$((${_run_count:-0} + 1))
  PROGRAM_OUT=$SCRATCH/run$_run_count.out
  PROGRAM_ERR=$SCRATCH/run$_run_count.err
  _status_file=$SCRATCH/run$_run_count.status
  PROGRAM_WINDOW=
  EXIT_STATUS=
  rm -f "$SCRATCH/.rig_window"
  _supervise "$_status_file" "${PROGRAM_TIMEOUT:-60}" "$@" </dev/null >"$PROGRAM_OUT" 2>"$PROGRAM_ERR" &
  PROGRAM_PID=$!
  _owned+=("$PROGRAM_PID")
}

# stop_program: stop the program started last: SIGTERM, and after 3 s SIGKILL to its whole process
# group. Tests may also signal PROGRAM_PID themselves.
stop_program() {
  [[ -n ${PROGRAM_PID:-} ]] || { _say "stop_program: no program was started"; return 1; }
  _stop_program "$PROGRAM_PID"
}

_stop_program() {
  local wrapper=$1 group='' i
  # timeout, the wrapper's child, leads the program's process group.
  local -a members=()
  # A wrapper that has ended may have handed its PID on to another test's process.
  if ! _ours "$wrapper"; then
    wait "$wrapper" 2>/dev/null || true
    return 0
  fi
  read -r group < <(_children "$wrapper") || true
  _stop_pid "$wrapper" TERM
  if [[ -n $group ]] && _alive "$group"; then
    mapfile -t members < <(_group_members "$group")
    kill -KILL -- "-$group" 2>/dev/null || true
    # Every member, not just the leader: on a busy machine a killed process may take a moment.
    for ((i = 0; i < 60; i++)); do
      local pid left=
      for pid in "${members[@]}"; do _alive "$pid" && left=1; done
      [[ -z $left ]] && break
      _nap 0.05
    done
  fi
}

# _group_members GROUP: the PIDs in process group GROUP.
_group_members() {
  local stat f
  local -a fields
  for f in /proc/[0-9]*/stat; do
    { read -r stat <"$f"; } 2>/dev/null || continue
    read -r -a fields <<<"${stat##*) }"
    [[ ${fields[2]} == "$1" ]] && printf '%s\n' "${f//[!0-9]/}"
  done
  return 0
}

# _children PID: the PIDs whose parent is PID.
_children() {
  local stat f state ppid
  for f in /proc/[0-9]*/stat; do
    { read -r stat <"$f"; } 2>/dev/null || continue
    read -r state ppid _ <<<"${stat##*) }"
    [[ $ppid == "$1" ]] && printf '%s\n' "${f//[!0-9]/}"
  done
  return 0
}

# supervised PID: the game a supervisor PID runs (its child from the same program file), or PID
# itself when it supervises nothing. gloam-manor forks its game at once; tqx-host runs unsupervised.
supervised() {
  local exe c i
  exe=$(readlink "/proc/$1/exe" 2>/dev/null) || { printf '%s\n' "$1"; return 0; }
  [[ ${exe##*/} == gloam-manor ]] || { printf '%s\n' "$1"; return 0; }
  for ((i = 0; i < 100; i++)); do
    for c in $(_children "$1"); do
      if [[ $(readlink "/proc/$c/exe" 2>/dev/null) == "$exe" ]]; then
        printf '%s\n' "$c"
        return 0
      fi
    done
    _alive "$1" || break
    _nap 0.02
  done
  printf '%s\n' "$1"
}

# program_pid: the PID of the program itself (wrapper -> timeout -> program, or the game its
# supervisor runs).
program_pid() {
  local t p deadline
  [[ -n ${PROGRAM_PID:-} ]] || { _say "program_pid: no program was started"; return 1; }
  deadline=$(deadline_in 5)
  while before "$deadline"; do
    _ours "$PROGRAM_PID" || break
    for t in $(_children "$PROGRAM_PID"); do
      p=$(_children "$t")
      if [[ -n $p ]]; then
        supervised "${p%%$'\n'*}"
        return 0
      fi
    done
    _alive "$PROGRAM_PID" || break
    _nap 0.02
  done
  _say "no running program under start_program's PID $PROGRAM_PID"
  return 1
}

_show_err() {
  if [[ -s ${PROGRAM_ERR:-} ]]; then
    _say "last lines of the program's stderr ($PROGRAM_ERR):"
    tail -n 20 "$PROGRAM_ERR" | sed 's/^/rig:   /' >&2
  fi
}

# A window normally appears within a second of the start; the bound is generous for a machine
# busy with other tests. When it passes, what the program was doing is shown.
readonly _window_wait=30

# _show_stuck PID: each thread of PID with its state and what it waits in, and the display's
# top-level windows, for a program whose window never came.
_show_stuck() {
  local t name state wchan
  for t in /proc/"$1"/task/*; do
    [[ -r $t/stat ]] || continue
    { read -r name <"$t/comm"; } 2>/dev/null || name=?
    state=$(awk '{ print $3 }' "$t/stat" 2>/dev/null) || state=?
    { read -r wchan <"$t/wchan"; } 2>/dev/null || wchan=?
    _say "  thread ${t##*/} ($name): state $state, waiting in ${wchan:-nothing}"
  done
  _say "  windows on $DISPLAY: $(xdotool search --name '' 2>&1 | tr '\n' ' ')"
  command -v gdb >/dev/null || return 0
  timeout 20 gdb -p "$1" -batch -nx -ex 'thread apply all bt 15' </dev/null 2>/dev/null |
    grep -E '^(Thread|#)' | head -n 80 | sed 's/^/rig:   /' >&2 || true
}

# find_window [PID]: wait for PID's window (default: the program's), focus it and put the
# pointer over it; print its id. Keys then go to it.
find_window() {
  local pid=${1:-} w
  if [[ -z $pid ]]; then
    if ! pid=$(program_pid); then
      [[ -n ${_status_file:-} && -s $_status_file ]] &&
        _say "the program has already ended, with status $(<"$_status_file")"
      _show_err
      return 1
    fi
  fi
  local deadline
  deadline=$(deadline_in "$_window_wait")
  # --onlyvisible: a window must be mapped before it can take the focus.
  while w=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1); [[ -z $w ]]; do
    if ! _alive "$pid"; then
      _say "PID $pid ended without a window"
      _show_err
      return 1
    fi
    if ! before "$deadline"; then
      _say "no window from PID $pid within $_window_wait s"
      _show_stuck "$pid"
      _show_err
      return 1
    fi
    _nap 0.05
  done
  _focus "$w"
}

# find_window_named NAME: the same for a window found by its title (a regular expression), for
# programs that do not tell X their PID.
find_window_named() {
  local w
  w=$(timeout "$_window_wait" xdotool search --sync --onlyvisible --name "$1" 2>/dev/null |
    head -n 1) || true
  if [[ -z $w ]]; then
    _say "no window named /$1/ within $_window_wait s"
    return 1
  fi
  _focus "$w"
}

# _pointer_in X Y WIDTH HEIGHT: whether the pointer is inside that rectangle of the screen.
_pointer_in() {
  local X=-1 Y=-1
  eval "$(xdotool getmouselocation --shell 2>/dev/null | grep -E '^(X|Y)=[0-9]+$')"
  ((X >= $1 && X < $1 + $3 && Y >= $2 && Y < $2 + $4))
}

_focus() {
  local w=$1 deadline X=0 Y=0 WIDTH=2 HEIGHT=2
  # With no window manager windowactivate fails; windowfocus sets the input focus directly.
  if ! timeout 5 xdotool windowfocus --sync "$w"; then
    _say "could not focus window $w"
    return 1
  fi
  eval "$(xdotool getwindowgeometry --shell "$w" | grep -E '^(X|Y|WIDTH|HEIGHT)=[0-9]+$')"
  # Key events are lost unless the pointer is over the window. (mousemove --sync hangs when the
  # pointer is already there, as it is for a window centred on the screen, so poll instead.)
  xdotool mousemove --window "$w" $((WIDTH / 2)) $((HEIGHT / 2)) || true
  deadline=$(deadline_in 2)
  until _pointer_in "$X" "$Y" "$WIDTH" "$HEIGHT"; do
    if ! before "$deadline"; then
      _say "pointer did not move over window $w"
      return 1
    fi
    _nap 0.02
  done
  PROGRAM_WINDOW=$w
  if [[ -n ${SCRATCH:-} ]]; then
    printf '%s\n' "$w" >"$SCRATCH/.rig_window"
  fi
  printf '%s\n' "$w"
}

# The window found by find_window, even when that ran in a subshell.
_window() {
  if [[ -z ${PROGRAM_WINDOW:-} && -n ${SCRATCH:-} && -s $SCRATCH/.rig_window ]]; then
    read -r PROGRAM_WINDOW <"$SCRATCH/.rig_window" || true
  fi
  if [[ -z ${PROGRAM_WINDOW:-} ]]; then
    find_window >/dev/null || return 1
  fi
}

# wait_exit [SECONDS]: wait (default 15 s) for the program to end; print its exit status
# (124 if PROGRAM_TIMEOUT cut it short) and set EXIT_STATUS. If it is still running after SECONDS, it is
# stopped and the call fails.
wait_exit() {
  local limit=${1:-15} deadline status
  [[ -n ${_status_file:-} ]] || { _say "wait_exit: no program was started"; return 1; }
  deadline=$(deadline_in "$limit")
  while [[ ! -s $_status_file ]]; do
    if ! before "$deadline"; then
      _say "program (PID $PROGRAM_PID) still running after ${limit} s; stopping it"
      _show_err
      stop_program
      return 1
    fi
    _nap 0.05
  done
  wait "$PROGRAM_PID" 2>/dev/null || true
  status=$(<"$_status_file")
  EXIT_STATUS=$status
  printf '%s\n' "$status"
}

# ---- starting a program -------------------------------------------------------------------------

# start_script [--no-window] FILE [ARGS...]: run FILE on the script host, from the scratch folder;
# forget what was spoken before, wait for its window and focus it (unless --no-window). OpenAL's
# log goes to al.log in the scratch folder.
start_script() {
  local want_window=1
  if [[ $1 == --no-window ]]; then
    want_window=
    shift
  fi
  : "${TQX_HOST:?}"
  forget_spoken
  LUA_PATH="$SCRIPTS/?.lua;${SRC_DIR:?}/tests/lua/?.lua;;" ALSOFT_LOGLEVEL=3 \
    ALSOFT_LOGFILE=${SCRATCH:-$PWD}/al.log start_program "$TQX_HOST" "$@"
  [[ -z $want_window ]] || find_window >/dev/null || fail "no window for $1"
}

# start_game [ARGS...]: start the game in the scratch folder, forget what was spoken before, and
# wait for its window.
start_game() {
  : "${GLOAM_MANOR:?}"
  forget_spoken
  _house_stamp=$(stat -c %y "$(house_file)" 2>/dev/null || echo none)
  start_program "$GLOAM_MANOR" "$@"
  find_window >/dev/null || fail "the game opened no window"
}

# expect_exit STATUS [SECONDS] [WHAT]: the program ends by itself (within SECONDS, default 15)
# with STATUS.
expect_exit() {
  local want=$1 limit=${2:-15} what=${3:-the program} st
  st=$(wait_exit "$limit") || st="still running after $limit s"
  [[ $st == "$want" ]] || _show_err
  assert_eq "$want" "$st" "$what: exit status"
}

# ---- keys ---------------------------------------------------------------------------------------
# A press and its release that both arrive between two looks of the keyboard are, by its design,
# no press: every press here is held for a while. Releases go to the X server even when the press
# ended the program and its window is gone, or the server would go on repeating the key into the
# next one.

readonly _tap_hold=0.1 _tap_gap=0.05

_key_down() {
  local err
  err=$(xdotool keydown --window "$PROGRAM_WINDOW" "$1" 2>&1) && return 0
  if [[ -n ${_status_file:-} && -s $_status_file ]]; then
    _say "the program has ended, with status $(<"$_status_file")"
  fi
  _show_err
  fail "could not press $1 on window $PROGRAM_WINDOW: ${err%%$'\n'*}"
}
_key_up() {
  xdotool keyup --window "$PROGRAM_WINDOW" "$1" 2>/dev/null || xdotool keyup "$1" || fail "could not release $1"
}

# tap KEY...: press and release each key (xdotool names: Down, Return, shift+c...).
tap() {
  local k
  _window || fail "no window to send keys to"
  for k in "$@"; do
    _key_down "$k"
    sleep "$_tap_hold"
    _key_up "$k"
    sleep "$_tap_gap"
  done
}

# hold KEY [SECONDS]: press KEY and keep it down for SECONDS, then release it; without SECONDS it
# stays down (long enough already for the program to see it) until release KEY.
hold() {
  _window || fail "no window to send keys to"
  _key_down "$1"
  if [[ -n ${2:-} ]]; then
    sleep "$2"
    _key_up "$1"
    sleep "$_tap_gap"
  else
    sleep "$_tap_hold"
  fi
}

# release KEY: let go of a key pressed with hold.
release() {
  _window || fail "no window to send keys to"
  _key_up "$1"
  sleep "$_tap_gap"
}

# type_text TEXT: type TEXT character by character (50 ms apart).
type_text() {
  _window || fail "no window to send keys to"
  xdotool type --window "$PROGRAM_WINDOW" --delay 50 -- "$1" || fail "could not type [$1]"
  sleep "$_tap_gap"
}

# ---- speech -------------------------------------------------------------------------------------

# spoken: everything spoken since the last forget_spoken, one message a line.
spoken() { cat -- "$RIG_SPOKEN"; }

forget_spoken() { : >"$RIG_SPOKEN"; }

_spoken_report() {
  _say "spoken so far:"
  sed 's/^/rig:   | /' "$RIG_SPOKEN" >&2
  if [[ -s errors.log ]]; then
    _say "errors.log:"
    sed 's/^/rig:   | /' errors.log >&2
  fi
  _show_err
}

# _spoken_has RULE TEXT: some message is TEXT (RULE line), starts with it (prefix) or matches the
# extended regular expression TEXT (match). Read without starting a process.
_spoken_has() {
  local rule=$1 text=$2 line
  local -a lines
  mapfile -t lines <"$RIG_SPOKEN"
  for line in "${lines[@]}"; do
    case $rule in
      line) [[ $line == "$text" ]] && return 0 ;;
      prefix) [[ $line == "$text"* ]] && return 0 ;;
      match) [[ $line =~ $text ]] && return 0 ;;
    esac
  done
  return 1
}

# _wait_spoken RULE TEXT SECONDS WHAT: wait until _spoken_has RULE TEXT; else fail with WHAT.
_wait_spoken() {
  local deadline
  deadline=$(deadline_in "$3")
  until _spoken_has "$1" "$2"; do
    if ! before "$deadline"; then
      _spoken_report
      fail "$4 within $3 s"
    fi
    _nap 0.02
  done
}

# wait_spoken_line TEXT [SECONDS]: wait (default 10 s) for a message that is exactly TEXT.
wait_spoken_line() {
  _wait_spoken line "$1" "${2:-10}" "[$1] was not spoken"
  printf 'ok: spoken: %s\n' "$1"
}

# wait_spoken_prefix PREFIX [SECONDS]: wait (default 10 s) for a message starting with PREFIX.
wait_spoken_prefix() {
  _wait_spoken prefix "$1" "${2:-10}" "nothing starting with [$1] was spoken"
  printf 'ok: spoken: %s\n' "$(last_spoken_prefix "$1")"
}

# wait_spoken_match ERE [SECONDS]: wait (default 10 s) for a message matching the extended
# regular expression ERE (anywhere in it: anchor it with ^ and $ for the whole message).
wait_spoken_match() {
  _wait_spoken match "$1" "${2:-10}" "nothing matching /$1/ was spoken"
  printf 'ok: spoken: /%s/\n' "$1"
}

# wait_spoken_count N [SECONDS]: wait (default 10 s) until at least N messages were spoken.
wait_spoken_count() {
  local limit=${2:-10} deadline
  deadline=$(deadline_in "$limit")
  local -a lines
  until mapfile -t lines <"$RIG_SPOKEN" && ((${#lines[@]} >= $1)); do
    if ! before "$deadline"; then
      _spoken_report
      fail "fewer than $1 messages were spoken within $limit s"
    fi
    _nap 0.02
  done
}

# last_spoken_prefix PREFIX: print the last message starting with PREFIX (fails if there is none).
last_spoken_prefix() {
  awk -v p="$1" 'index($0, p) == 1 { line = $0; found = 1 } END { if (found) print line; exit !found }' \
    "$RIG_SPOKEN"
}

# spoken_prefix_within PREFIX SECONDS: true as soon as a message starting with PREFIX is spoken,
# false once SECONDS have passed without one; never fails (for news that may or may not come).
spoken_prefix_within() {
  local deadline
  deadline=$(deadline_in "$2")
  until _spoken_has prefix "$1"; do
    before "$deadline" || return 1
    _nap 0.02
  done
}

# not_spoken_line TEXT: no message exactly TEXT was spoken (since the last forget_spoken).
not_spoken_line() {
  grep -Fxq -- "$1" "$RIG_SPOKEN" && fail "spoken but should not be: $1"
  printf 'ok: not spoken: %s\n' "$1"
}

# expect_spoken_lines WHAT LINE...: the record holds exactly these messages, in this order.
expect_spoken_lines() {
  local what=$1
  shift
  assert_eq "$(printf '%s\n' "$@")" "$(spoken)" "$what"
}

# ---- sound ------------------------------------------------------------------------------------

# record_start FILE: record what reaches ci_sink to a 48 kHz stereo WAV until record_stop.
record_start() {
  local file=$1 deadline
  deadline=$(deadline_in 5)
  [[ -z ${_rec_pid:-} ]] || { _say "a recording is already running"; return 1; }
  _rec_file=$file
  parecord --device=ci_sink.monitor --file-format=wav --latency-msec=20 \
    --rate=48000 --channels=2 --format=s16le "$file" </dev/null 2>"$file.log" &
  _rec_pid=$!
  # Returns once samples are arriving, so nothing played after this call is missed.
  until [[ -f $file ]] && (($(stat -c %s "$file") > 4096)); do
    if ! _alive "$_rec_pid" || ! before "$deadline"; then
      _say "recorder did not start:"
      cat "$file.log" >&2
      _stop_pid "$_rec_pid" INT
      _rec_pid=
      return 1
    fi
    _nap 0.01
  done
}

# record_stop: stop the recording cleanly (SIGINT makes parecord finish the WAV header).
record_stop() {
  [[ -n ${_rec_pid:-} ]] || { _say "no recording running"; return 1; }
  _stop_pid "$_rec_pid" INT
  _rec_pid=
}

# _sox_stat FILE CHANNEL LABEL: one figure from sox's stats, -inf as -200.
_sox_stat() {
  local file=$1 ch=${2:-} label=$3 out value
  local -a remix=()
  [[ -n $ch ]] && remix=(remix "$ch")
  out=$(sox "$file" -n "${remix[@]}" stats 2>&1) || { _say "sox failed on $file: $out"; return 1; }
  value=$(awk -v l="$label" 'index($0, l) == 1 { print $(split(l, w, " ") + 1); exit }' <<<"$out")
  if [[ -z $value ]]; then
    _say "no audio in $file"
    return 1
  fi
  [[ $value == -inf ]] && value=-200
  printf '%s\n' "$value"
}

# sound_level FILE [CHANNEL]: RMS level in dBFS (-200 for digital silence); CHANNEL 1 left, 2 right.
sound_level() { _sox_stat "$1" "${2:-}" "RMS lev dB"; }

# sound_peak FILE [CHANNEL]: peak level in dBFS, likewise.
sound_peak() { _sox_stat "$1" "${2:-}" "Pk lev dB"; }

# _spectrum_peak FILE CHANNEL [RATE]: strongest frequency above 20 Hz in the spectra that sox
# prints for 4096-sample blocks (summed over the file), refined by a parabola through the log
# magnitudes of the best bin and its neighbours.
_spectrum_peak() {
  local -a resample=()
  [[ -n ${3:-} ]] && resample=(rate -v "$3")
  sox "$1" -n remix "$2" "${resample[@]}" stat -freq 2>&1 | awk '
    NF == 2 && $1 ~ /^[0-9.]+$/ { if (!($1 in s)) f[n++] = $1; s[$1] += $2 }
    END {
      best = -1
      for (i = 1; i < n - 1; i++)
        if (f[i] >= 20 && (best < 0 || s[f[i]] > s[f[best]])) best = i
      if (best < 0 || s[f[best]] <= 0) exit 1
      a = log(s[f[best - 1]] + 1e-30); b = log(s[f[best]]); c = log(s[f[best + 1]] + 1e-30)
      d = a - 2 * b + c
      p = (d < 0) ? 0.5 * (a - c) / d : 0
      printf "%.1f\n", f[best] + p * (f[best + 1] - f[best])
    }'
}

# sound_freq FILE [CHANNEL]: dominant frequency in Hz (of both channels mixed, or of CHANNEL).
# Bins are 11.7 Hz wide at 48 kHz, so once the peak is known the file is resampled to just over
# twice its frequency and measured again with finer bins: within about 0.5 Hz below 4 kHz.
sound_freq() {
  local file=$1 ch=${2:--} coarse fine rate
  coarse=$(_spectrum_peak "$file" "$ch") \
    || { _say "no spectrum from $file (shorter than 4096 samples?)"; return 1; }
  rate=$(awk -v f="$coarse" 'BEGIN { r = 1000 * int(f * 2.5 / 1000 + 1); print (r < 2000) ? 2000 : r }')
  if fine=$(_spectrum_peak "$file" "$ch" "$rate") && [[ -n $fine ]]; then
    printf '%s\n' "$fine"
  else
    printf '%s\n' "$coarse"
  fi
}

# trim_silence IN OUT: copy IN without its leading and trailing silence (below -60 dBFS).
trim_silence() {
  sox "$1" "$2" silence 1 0.005 -60d reverse silence 1 0.005 -60d reverse
}

# sound_duration FILE: length in seconds.
sound_duration() { soxi -D "$1"; }

# Hearing as it comes: what reaches the sink, read from the recording record_start is still
# writing (a 44-byte header, then 48 kHz in two 16-bit channels), one letter a 20 ms block: s for
# sound (louder than -60 dBFS), q for quiet. For patterns over time: a sound that stops, a sound
# after a stretch of quiet.
# sink_from_now FILE: the letters start afresh from what FILE (being recorded) holds now.
sink_from_now() {
  local size
  size=$(stat -c %s "$1")
  _sink_file=$1 _sink_at=$((44 + (size - 44) / 4 * 4)) _sink_heard=
}
_sink_read() {
  local blocks
  blocks=$((($(stat -c %s "$_sink_file") - _sink_at) / 3840))
  ((blocks > 0)) || return 0
  _sink_heard+=$(od -An -v -td2 -w3840 -j "$_sink_at" -N $((blocks * 3840)) "$_sink_file" |
    awk '{ p = 0; for (i = 1; i <= NF; i++) p += $i * $i
      printf "%s", (p / NF > 1073741824e-6 ? "s" : "q") }')
  _sink_at=$((_sink_at + blocks * 3840))
}
# wait_sink ERE SECONDS WHAT: wait until the letters since sink_from_now match ERE ('s' for any
# sound, 'q{10}s' for a sound after a fifth of a second of quiet, 's{10}.*q{3}$' for a sound
# heard for a fifth of a second that has stopped); else fail with WHAT.
wait_sink() {
  local deadline
  deadline=$(deadline_in "$2")
  until _sink_read && [[ $_sink_heard =~ $1 ]]; do
    before "$deadline" || fail "$3 within $2 s (heard: $_sink_heard)"
    _nap 0.02
  done
}

# wait_heard [SECONDS] [DB]: wait (default 10 s) until the sink carries sound louder than DB
# dBFS (default -50) for 10 ms: a round has begun, a sound has started. A sound already playing
# when it is called counts at once.
wait_heard() {
  local limit=${1:-10} db=${2:--50} deadline base rec sox_pid samples=0
  deadline=$(deadline_in "$limit")
  base=$(mktemp -u "$RIG_DIR/heard.XXXXXX")
  mkfifo "$base.raw"
  # sox drops the silence and keeps the first 10 ms of sound, then ends.
  sox -q -t raw -r 48000 -e signed -b 16 -c 2 "$base.raw" "$base.wav" \
    silence 1 0.01 "${db}d" trim 0 0.01 2>/dev/null &
  sox_pid=$!
  parec --device=ci_sink.monitor --raw --format=s16le --rate=48000 --channels=2 \
    --latency-msec=10 >"$base.raw" 2>/dev/null </dev/null &
  rec=$!
  while before "$deadline" && _alive "$sox_pid"; do _nap 0.005; done
  _stop_pid "$rec"
  _stop_pid "$sox_pid"
  [[ -s $base.wav ]] && samples=$(soxi -s "$base.wav" 2>/dev/null || echo 0)
  rm -f "$base.raw" "$base.wav"
  ((samples > 0)) || fail "nothing louder than $db dBFS was heard within $limit s"
  echo "ok: heard a sound"
}

# ---- desktop ----------------------------------------------------------------------------------

# fake_xdg_open: an xdg-open first on PATH that appends each argument, one a line, to
# $SCRATCH/xdg-open.args and succeeds.
fake_xdg_open() {
  local record
  _need_scratch
  mkdir -p "$SCRATCH/bin"
  printf -v record '%q' "$SCRATCH/xdg-open.args"
  cat >"$SCRATCH/bin/xdg-open" <<EOF
#!/bin/bash
for arg in "\$@"; do printf '%s\\n' "\$arg" >>$record; done
exit 0
EOF
  chmod +x "$SCRATCH/bin/xdg-open"
  case ":$PATH:" in
    "$SCRATCH/bin:"*) ;;
    *) export PATH="$SCRATCH/bin:$PATH" ;;
  esac
}

# ---- the game: its folder, its house, its menus ---------------------------------------------

# Where the game keeps its house (Allegro's user data path under the XDG data home).
house_file() { printf '%s\n' "$XDG_DATA_HOME/3QX Solutions/Gloam Manor/house.json"; }

# game_folder [SOUND...]: a fresh working folder with the game's texts and its sounds linked
# in: all of them, or only the named files of sounds/ (the others are then silent by absence).
game_folder() {
  scratch
  # A whole visit through the menus outlasts the default bound on one program.
  export PROGRAM_TIMEOUT=${PROGRAM_TIMEOUT:-240}
  mkdir -p sounds extras
  local f
  if [ $# -eq 0 ]; then
    for f in "$GAME_DIR"/sounds/*; do [ -e "$f" ] && ln -s "$f" sounds/; done
  else
    for f in "$@"; do ln -s "$GAME_DIR/sounds/$f" sounds/; done
  fi
  cp "$GAME_DIR/README" "$GAME_DIR/credits.txt" .
}

# make_game NAME [RESULT]: a minigame in extras/ that appends "NAME ARGCOUNT" to ran.txt and
# returns the Lua expression RESULT.
make_game() {
  local name=$1 result=${2:-nil}
  local id=${name// /_}
  cat >"extras/$name" <<EOF
function run_game_$id(...)
  local f = assert(io.open("ran.txt", "a"))
  f:write("$name ", #{...}, "\n")
  f:close()
  return $result
end
EOF
}

ran() { cat ran.txt 2>/dev/null || true; }

# house_offline: the game-info server is unreachable (nothing listens on port 1).
house_offline() { export GLOAM_MANOR_HOUSE_URL=http://127.0.0.1:1/gloam-manor-v2.json; }

# house_serve BODYFILE: serve BODYFILE (read anew per request; a 404 page while it is missing) and
# point the game at it. Requests are appended to $SCRATCH/requests.
house_serve() {
  _house_server server house_server.lua "$1" "$SCRATCH/server.port" "$SCRATCH/requests"
}

# _house_server NAME SCRIPT ARGS...: start tests/e2e/SCRIPT with ARGS (its port file second),
# logging to $SCRATCH/NAME.log, wait for the port it listens on and point the game there.
_house_server() {
  local name=$1 script=$2 portfile=$4 pid i
  rm -f "$portfile"
  luajit "$SRC_DIR/tests/e2e/$script" "${@:3}" </dev/null >"$SCRATCH/$name.log" 2>&1 &
  pid=$!
  on_exit "_stop_pid $pid"
  for ((i = 0; i < 200; i++)); do
    [ -s "$portfile" ] && break
    kill -0 "$pid" 2>/dev/null || fail "$script died: $(cat "$SCRATCH/$name.log")"
    _nap 0.05
  done
  [ -s "$portfile" ] || fail "$script did not start: $(cat "$SCRATCH/$name.log")"
  GLOAM_MANOR_HOUSE_URL="http://127.0.0.1:$(cat "$portfile")/gloam-manor-v2.json"
  export GLOAM_MANOR_HOUSE_URL
}

# house_stuck MODE: point the game at a server on 127.0.0.1 that never answers properly (MODE
# silent, trickle or endless: see stuck_house_server.lua).
house_stuck() {
  _house_server stuck stuck_house_server.lua "$1" "$SCRATCH/stuck.port"
}

# tls_certificates: in $SCRATCH/tls, a certificate authority of this test alone (ca.pem) and
# certificates with the key server.key: good.pem for localhost and 127.0.0.1 and expired.pem,
# both signed by it; elsewhere.pem, signed by it for another name only; self.pem, signed by
# itself. Nothing trusts the authority unless told: the program is, through SSL_CERT_FILE.
tls_certificates() {
  local d=$SCRATCH/tls
  mkdir -p "$d"
  _openssl() { openssl "$@" </dev/null >>"$d/openssl.log" 2>&1 || fail "openssl $1: $(cat "$d/openssl.log")"; }
  local ec=(-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes)
  _openssl req -x509 "${ec[@]}" -keyout "$d/ca.key" -out "$d/ca.pem" -days 2 \
    -subj "/CN=Gloam Manor test authority"
  _openssl req "${ec[@]}" -keyout "$d/server.key" -out "$d/server.csr" -subj /CN=localhost
  printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\n' >"$d/here.ext"
  printf 'subjectAltName=DNS:elsewhere.gloam-manor.test\n' >"$d/elsewhere.ext"
  local sign=(x509 -req -in "$d/server.csr" -CA "$d/ca.pem" -CAkey "$d/ca.key")
  _openssl "${sign[@]}" -set_serial 1 -days 2 -extfile "$d/here.ext" -out "$d/good.pem"
  # Valid until a day before it was made.
  _openssl "${sign[@]}" -set_serial 2 -days -1 -extfile "$d/here.ext" -out "$d/expired.pem"
  _openssl "${sign[@]}" -set_serial 3 -days 2 -extfile "$d/elsewhere.ext" -out "$d/elsewhere.pem"
  _openssl req -x509 -key "$d/server.key" -out "$d/self.pem" -days 2 -subj /CN=localhost \
    -addext subjectAltName=DNS:localhost,IP:127.0.0.1
}

# tls_serve NAME CERT: serve the files of $SCRATCH/tls/NAME/ over HTTPS on 127.0.0.1 with the
# certificate $SCRATCH/tls/CERT.pem (made by tls_certificates); each file holds a whole HTTP
# reply, sent as it is. Sets TLS_PORT. The server logs each file asked for to
# $SCRATCH/tls/NAME.log as "FILE:name".
tls_serve() {
  local name=$1 d=$SCRATCH/tls pid i
  mkdir -p "$d/$1"
  (cd "$d/$1" && exec openssl s_server -accept 127.0.0.1:0 -cert "$d/$2.pem" \
    -key "$d/server.key" -HTTP </dev/null >"$d/$name.log" 2>&1) &
  pid=$!
  on_exit "_stop_pid $pid"
  TLS_PORT=
  for ((i = 0; i < 200; i++)); do
    TLS_PORT=$(sed -n 's/^ACCEPT .*:\([0-9]*\)$/\1/p' "$d/$name.log")
    [ -n "$TLS_PORT" ] && break
    kill -0 "$pid" 2>/dev/null || fail "openssl s_server died: $(cat "$d/$name.log")"
    _nap 0.05
  done
  [ -n "$TLS_PORT" ] || fail "openssl s_server did not start: $(cat "$d/$name.log")"
}

# tls_reply NAME FILE BODY: the file FILE of server NAME, a 200 reply carrying BODY.
tls_reply() {
  mkdir -p "$SCRATCH/tls/$1"
  printf 'HTTP/1.0 200 OK\r\nContent-Type: application/json\r\nContent-Length: %d\r\n\r\n%s' \
    "${#3}" "$3" >"$SCRATCH/tls/$1/$2"
}

# house_saved_at: when the house was last saved, in seconds since the epoch.
house_saved_at() { stat -c %.9Y "$(house_file)"; }

now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }'; }

# to_main_menu: skip the logo with Space, held like a person's press and repeated until the menu
# is heard (Space does nothing in a menu), and wait for the main menu's first item.
to_main_menu() {
  local i
  for ((i = 0; i < 150; i++)); do
    grep -Fxq "Single game play" "$RIG_SPOKEN" && break
    { xdotool keydown --window "$PROGRAM_WINDOW" space && sleep "$_tap_hold" && xdotool keyup space; } \
      >/dev/null 2>&1 || true
  done
  wait_spoken_line "Select an option from the menu by pressing enter."
  wait_spoken_line "Single game play"
}

# quit_game: Escape in the main menu, then Enter to its question (in any language); the game must
# end with status 0.
quit_game() {
  forget_spoken; tap Escape
  # The question, in whatever language the game speaks.
  wait_spoken_count 1 20
  forget_spoken; tap Return
  local st
  st=$(wait_exit 20) || fail "the game did not end after Escape in the main menu"
  assert_eq 0 "$st" "exit status"
}

# log_has TEXT: errors.log contains TEXT (fixed string).
log_has() {
  grep -Fq -- "$1" errors.log || fail "errors.log lacks [$1]: $(cat errors.log)"
  echo "ok: logged: $1"
}
log_lacks() {
  if grep -Fq -- "$1" errors.log; then fail "errors.log has [$1]: $(cat errors.log)"; fi
  echo "ok: not logged: $1"
}

# room_names FILE: the room names of a house document, one a line (read with the system's dkjson).
room_names() {
  luajit - "$1" <<'LUA'
local f = assert(io.open(arg[1]))
local text = f:read("*a")
f:close()
for _, room in ipairs(require("dkjson").decode(text)) do print(room.name) end
LUA
}

# logo_running [unheard]: wait until the game has saved its house, which it does just before the
# logo, and the logo is heard: it starts at the first rest of the loop that listens for keys.
# "unheard": a game folder without the logo's sound, where nothing is heard; allow a moment instead.
logo_running() {
  local deadline
  deadline=$(deadline_in 20)
  until [[ $(stat -c %y "$(house_file)" 2>/dev/null || echo none) != "$_house_stamp" ]]; do
    before "$deadline" || fail "the game did not save its house within 20 s"
    _nap 0.05
  done
  if [[ ${1:-} == unheard ]]; then
    sleep 0.3
  else
    wait_heard 10 >/dev/null
  fi
}

# ---- minigames ----------------------------------------------------------------------------------

main_intro="Select an option from the menu by pressing enter."
quit_question="Quit Gloam Manor? Press Enter to quit, Escape to stay."
game_intro="Select an option from the menu"
reader_help="Use up and down arrows to navigate, or space to read the whole message. Press the letter c to copy the whole message to the clipboard, or shift+c for the current line. Press enter to continue."

# speaker_game_folder: a fresh game folder, offline, whose saved house has one room (porch) with
# one game, "speaker", that says "The speaker game begins." and waits until it has been said.
speaker_game_folder() {
  game_folder
  house_offline
  mkdir -p "$(dirname "$(house_file)")"
  printf '%s\n' '[{"name":"porch","sound":"","testing":0,"games":[{"name":"speaker","testing":false}]}]' \
    >"$(house_file)"
  cat >extras/speaker <<'LUA'
function run_game_speaker()
  sr:speak_any_interrupt("The speaker game begins.")
  sr:wait_speech(20)
  return false
end
LUA
}

# game_setup GAME: a fresh game folder with GAME installed from the build, its sounds and the
# game's own. The house is the built-in one (spooky_jumble offered like the others) with an
# attic at the end, whose one game only notes that it ran: survival mode reaches it only when
# GAME did not return true.
game_setup() {
  game_folder
  cp "$GAME_DIR/extras/$1" extras/
  make_game survival_marker
  house_offline
  mkdir -p "$(dirname "$(house_file)")"
  cat >"$(house_file)" <<'EOF'
[{"name":"porch","sound":"sounds/walk_on_porch.opus","testing":0,"games":[
   {"name":"dunk_the_fruit","testing":false},{"name":"spooky_jumble","testing":false}]},
 {"name":"back yard","sound":"sounds/walk_in_backyard.opus","testing":0,"games":[
   {"name":"gourd_dash","testing":false},{"name":"hag_construct","testing":false}]},
 {"name":"celler","sound":"sounds/walk_into_celler.opus","testing":0,"games":[
   {"name":"flee_the_vault","testing":false}]},
 {"name":"living room","sound":"sounds/walk_into_living_room.opus","testing":0,"games":[
   {"name":"ring_toss","testing":false},{"name":"bone_minstrel","testing":false}]},
 {"name":"attic","sound":"","testing":0,"games":[{"name":"survival_marker","testing":false}]}]
EOF
}

# to_game_menu ROOM_POSITION ROOM GAME: from the main menu through "Single game play" and the
# room to the game's menu (the room's only installed game, so its first item).
to_game_menu() {
  local i
  forget_spoken; tap Return
  wait_spoken_line "Select a room of the house"
  for ((i = 1; i < $1; i++)); do forget_spoken; tap Down; done
  wait_spoken_line "$2"
  forget_spoken; tap Return
  wait_spoken_line "Select a game from this room..." 20
  wait_spoken_line "${3//_/ }"
  forget_spoken; tap Return
  wait_spoken_line "$game_intro"
  wait_spoken_line Play
}

# open_game ROOM_POSITION ROOM GAME: to the game's menu, then Play.
open_game() {
  to_game_menu "$@"
  forget_spoken; tap Return
}

# next_item: Down in a menu; prints the item then spoken.
next_item() {
  forget_spoken; tap Down
  wait_spoken_count 1 4
  tail -n 1 "$RIG_SPOKEN"
}

learn_intro="Use your arrow keys to navigate the menu, and enter to play the sound. Pressing space while the sound is playing will stop it."

# learn_sounds_are NAME...: in the game's menu, "learn sounds" offers exactly these sounds, by
# these names; then back to the game's menu.
learn_sounds_are() {
  local got=() i deadline first
  forget_spoken; tap Down
  wait_spoken_line "learn sounds"
  forget_spoken; tap Return
  wait_spoken_line "$learn_intro" 10
  # The first sound's name follows the introduction.
  deadline=$(deadline_in 4)
  until first=$(awk -v i="$learn_intro" 'seen { print; exit } $0 == i { seen = 1 }' \
    "$RIG_SPOKEN") && [[ -n $first ]]; do
    before "$deadline" || { _spoken_report; fail "no sound named after the introduction"; }
    _nap 0.02
  done
  got+=("$first")
  for ((i = 1; i <= $#; i++)); do got+=("$(next_item)"); done
  assert_eq "$(printf '%s\n' "$@" "back to main menu" | LC_ALL=C sort)" \
    "$(printf '%s\n' "${got[@]}" | LC_ALL=C sort)" "the sounds offered to learn"
  forget_spoken; tap Escape
  wait_spoken_line "$game_intro" 10
  wait_spoken_line Play
}

# play_again: in the game's menu after a round, Play once more.
play_again() {
  wait_spoken_line "$game_intro" 20
  wait_spoken_line Play
  forget_spoken; tap Return
}

# leave_game_menu: from a game's menu back to the main menu.
leave_game_menu() {
  forget_spoken; tap Escape
  wait_spoken_line "Select a game from this room..."
  forget_spoken; tap Escape
  wait_spoken_line "Select a room of the house"
  forget_spoken; tap Escape
  wait_spoken_line "$main_intro"
}

# survival: from the main menu start survival mode; the first installed game begins.
survival() {
  rm -f ran.txt
  forget_spoken; tap Down Down
  wait_spoken_line "Survival mode"
  forget_spoken; tap Return
}

# result LINE [SECONDS]: the round's result reader opened with LINE first; Down reads the next
# line, given as LINE2, when asked: result LINE SECONDS LINE2.
result() {
  wait_reader_help "${2:-30}"
  wait_spoken_line "$1"
  if [ -n "${3:-}" ]; then
    forget_spoken
    tap Down
    wait_spoken_line "$3"
  fi
}

# close_result: Enter closes the result reader.
close_result() {
  forget_spoken
  tap Return
}

# survival_ended: after a lost round survival mode is over at once: the main menu is back and
# the attic's game never ran.
survival_ended() {
  wait_spoken_line "$main_intro" 20
  [ ! -s ran.txt ] || fail "survival mode went on after a lost round: $(ran)"
  echo "ok: survival mode ended on the lost round"
}

# survival_went_on: after a round that was not lost, survival mode goes on to the attic's game.
survival_went_on() {
  wait_spoken_line "$main_intro" 60
  assert_eq "survival_marker 0" "$(ran)" "survival mode went on after the round"
}

# left_at_once WHAT: after Escape the game's menu is back within a second or two and the game
# spoke no result.
left_at_once() {
  local start
  start=$(now)
  wait_spoken_line "$game_intro" 3
  echo "ok: back in the game's menu $(since "$start") s after Escape ($1)"
  not_spoken_line "$reader_help"
}

# no_errors: nothing went wrong in the scripts.
no_errors() {
  log_lacks "ERR: "
  log_lacks "Could not load"
  log_lacks "Missing sound"
}

# ---- test sounds and the window's pixels -------------------------------------------------------

# tone FILE SECONDS HZ: a mono sine tone, made fresh for the test.
tone() {
  sox -n -r 44100 -c 1 -b 16 "$1" synth "$2" sine "$3" vol 0.5
}

# opus_tone FILE SECONDS HZ: the same as Ogg Opus, the game's own format.
opus_tone() {
  local wav=${1%.*}.tmp.wav
  tone "$wav" "$2" "$3"
  ffmpeg -loglevel error -y -i "$wav" -c:a libopus -f ogg "$1"
  rm -f "$wav"
}

# window_shot FILE: the game window's pixels as raw RGB, 640 by 480.
window_shot() {
  local X=0 Y=0
  eval "$(xdotool getwindowgeometry --shell "$PROGRAM_WINDOW" | grep -E '^[XY]=')"
  ffmpeg -loglevel error -y -f x11grab -video_size 640x480 -i "$DISPLAY+$X,$Y" -frames:v 1 \
    -f rawvideo -pix_fmt rgb24 "$1"
}

# colour_rows FILE R G B: "count first-row last-row" of the pixels of exactly that colour.
colour_rows() {
  od -An -v -tu1 -w3 "$1" | awk -v r="$2" -v g="$3" -v b="$4" '
    $1 == r && $2 == g && $3 == b { y = int((NR - 1) / 640); n++; if (n == 1 || y < lo) lo = y; if (y > hi) hi = y }
    END { if (n) print n, lo, hi; else print 0, "-", "-" }'
}

# ---- the HRTF test menu -------------------------------------------------------------------------
HRIR_INTRO="Use your arrow keys to navigate the menu, and enter to play a demo of the hrtf sample. Pressing space while the sample is playing will stop it. Press enter at any time while the sample is playing to choose this sample as preferred."

# hrtf_sets DIR ID...: an HRTF data set named after each ID in DIR; OpenAL Soft names a set after
# its file. They are all copies of the set installed with OpenAL.
hrtf_sets() {
  local dir=$1 id
  shift
  mkdir -p "$dir"
  for id in "$@"; do
    cp /usr/share/openal/hrtf/default-44100.mhr "$dir/$id.mhr"
  done
}

# wave_conf FILE WAV [HRTF_DIR]: an OpenAL configuration that mixes into WAV (from the last
# device reset on) and, with HRTF_DIR, finds its data sets only there.
wave_conf() {
  {
    printf '[general]\ndrivers = wave\n'
    [[ -n ${3:-} ]] && printf 'hrtf-paths = %s\n' "$3"
    printf '[wave]\nfile = %s\n' "$2"
  } >"$1"
}

# start_hrir DEMO_FILE: runs the menu (hrir.lua in the scratch folder, written here: the script
# host with the demo file of its first argument, writing the result in brackets so that an empty
# one shows), waits until the instructions and item 1 are spoken. OpenAL reports the data set it
# renders with in al.log.
start_hrir() {
  cat >hrir.lua <<'LUA'
tqx.game_window("HRTF test", true)
local chosen = tqx.hrir_test(tqx.arg[3])
local f = io.open("result", "w")
f:write("[", chosen, "]\n")
f:close()
LUA
  rm -f result errors.log al.log
  start_script hrir.lua "$1"
  wait_spoken_line "$HRIR_INTRO"
  wait_spoken_line "Male, Long curly hair, 1 of 51"
}

# listings: how many times the program listed the device's data sets, once per demo start
# (every listing holds IRC_1002).
listings() {
  grep -o IRC_1002 "$PROGRAM_OUT" | wc -l
}

# wait_demo N: the N-th demo has begun (its data sets are listed and the device is being reset).
wait_demo() {
  local deadline
  deadline=$(deadline_in 10)
  until (($(listings) >= $1)); do
    before "$deadline" || fail "demo $1 did not start; output: $(cat "$PROGRAM_OUT")"
    _nap 0.02
  done
}

# rendered_with: the data sets OpenAL switched to, one a line, in order.
rendered_with() {
  grep -o 'Full HRTF rendering enabled, using "[^"]*"' al.log | sed 's/.*using "\(.*\)"/\1/' || true
}

# expect_log TEXT: errors.log holds exactly TEXT (with its line breaks).
expect_log() {
  local actual=''
  [[ -f errors.log ]] && actual=$(od -An -c errors.log | tr -s ' \n' ' ')
  assert_eq "$(printf '%s' "$1" | od -An -c | tr -s ' \n' ' ')" "$actual" "errors.log"
}

# ---- driven scripts (tests/e2e/scripts/driven.lua) ----------------------------------------------
# Start the script half with start_script --no-window "$SCRIPTS/NAME", then answer its steps in
# order with at.

# at STEP CMD...: wait (30 s) until the script reaches STEP, run CMD, give the events time to reach
# the program's queues, then let the script go on.
at() {
  local name=$1 got deadline=$((SECONDS + 30))
  shift
  while :; do
    got=
    { read -r got <want; } 2>/dev/null || true
    [[ $got == "$name" ]] && break
    if ((SECONDS > deadline)) || ! kill -0 "$PROGRAM_PID" 2>/dev/null; then
      _steps_report
      fail "the script never reached step '$name' (last step: '$got')"
    fi
    _nap 0.02
  done
  "$@" >/dev/null || fail "step '$name': '$*' failed"
  sleep "${STEP_SETTLE:-0.3}"
  : >"done.$name"
}

_steps_report() {
  if [[ -s ${PROGRAM_ERR:-} ]]; then
    printf 'script stderr:\n' >&2
    tail -n 30 "$PROGRAM_ERR" | sed 's/^/  | /' >&2
  fi
}

# ---- private speech servers beside the rig's own -------------------------------------------------

# start_speech_server DIR [DELAY]: start a speech-dispatcher listening on DIR/speechd.sock whose
# one module appends each message as a line to DIR/spoken.txt. With DELAY, every message then
# takes DELAY seconds and is followed by the line "end" when it finishes, so a message cancelled
# while it was being spoken shows without one. Sets SPEECHD_PID; the server is stopped at exit.
start_speech_server() {
  local dir=$1 delay=${2:-} synth deadline lang
  mkdir -p "$dir/conf/modules" "$dir/log"
  : >"$dir/spoken.txt"
  cat >"$dir/conf/speechd.conf" <<CONF
LogLevel 5
LogDir "$dir/log"
Timeout 0
AudioOutputMethod "alsa"
AudioALSADevice "null"
AddModule "recorder" "sd_generic" "recorder.conf"
DefaultModule recorder
DefaultLanguage "en"
CONF
  # sd_generic escapes $DATA for single quotes only.
  synth="printf '%s\\\\n' \\'\$DATA\\' >> $dir/spoken.txt"
  [[ -n $delay ]] && synth+="; sleep $delay; printf 'end\\\\n' >> $dir/spoken.txt"
  {
    printf 'GenericExecuteSynth "%s"\n' "$synth"
    printf 'GenericDelimiters "\001"\n'
    printf '%s\n' 'GenericMaxChunkLength 100000' 'AddVoice "en" "MALE1" "default"'
    for lang in en c posix en-us en-gb; do
      printf 'GenericLanguage "%s" "%s" "utf-8"\n' "$lang" "$lang"
    done
  } >"$dir/conf/modules/recorder.conf"
  (
    export HOME=$dir
    exec speech-dispatcher -s -C "$dir/conf" -c unix_socket -S "$dir/speechd.sock" -t 0 \
      -P "$dir/speechd.pid" -L "$dir/log"
  ) </dev/null >"$dir/server.out" 2>&1 &
  SPEECHD_PID=$!
  on_exit "_stop_pid $SPEECHD_PID"
  deadline=$((SECONDS + 10))
  until socket_listening "$dir/speechd.sock"; do
    if ((SECONDS > deadline)) || ! kill -0 "$SPEECHD_PID" 2>/dev/null; then
      sed 's/^/  | /' "$dir/server.out" >&2
      fail "speech-dispatcher did not listen on $dir/speechd.sock"
    fi
    _nap 0.02
  done
}

# ---- phases of a driven script, each recorded while it holds --------------------------------------
# record_phases NAME...: for each NAME in turn, wait (10 s) for the script to create at_NAME,
# record the sink for 0.8 s into NAME.wav, keep all but its first 0.1 s as NAME.cut.wav, then
# create go_NAME so that the script goes on. The script's side waits for go_NAME after making
# at_NAME.
record_phases() {
  local p i
  for p in "$@"; do
    for ((i = 0; i < 1000; i++)); do
      [[ -e at_$p ]] && break
      _nap 0.01
    done
    [[ -e at_$p ]] || { _show_err; fail "script never reached phase $p"; }
    record_start "$p.wav"
    sleep 0.8
    record_stop
    sox "$p.wav" "$p.cut.wav" trim 0.1
    touch "go_$p"
  done
}

# ---- the player's settings ----------------------------------------------------------------------

settings_file() { printf '%s\n' "$XDG_DATA_HOME/3QX Solutions/Gloam Manor/settings.json"; }

# voice_of TEXT: how the last message exactly TEXT was said: "rate=R pitch=P volume=V voice=N
# language=L",
# from the speech service's second record (rates and the like in its units, as "40.00").
voice_of() {
  awk -v t="$1" '{ line = $0
      sub(/^rate=[^ ]* pitch=[^ ]* volume=[^ ]* voice=[^ ]* language=[^ ]* /, "", line) }
    line == t { split($0, w, " "); found = w[1] " " w[2] " " w[3] " " w[4] " " w[5] }
    END { if (found == "") exit 1; print found }' "$RIG_SPEECH_PARAMS"
}

# band_level FILE LOW HIGH [Pk]: the RMS level (or with Pk the peak) in dBFS of FILE between LOW
# and HIGH Hz, for a sound picked out by its pitch from under another.
band_level() {
  local label="RMS lev dB"
  [[ ${4:-} == Pk ]] && label="Pk lev dB"
  sox "$1" -n sinc "$2-$3" stats 2>&1 | awk -v l="$label" 'index($0, l) == 1 {
    v = $(split(l, w, " ") + 1); print (v == "-inf") ? -200 : v; exit }'
}

# ---- speech heard whole, the reader's help, verdicts --------------------------------------------

# The result reader tells its keys in full the first time in a session, then only this.
reader_short_help="Press enter to go on."
# The first result that can be copied, after the reader's keys were told elsewhere.
reader_copy_help="Press the letter c to copy the whole message to the clipboard, or shift+c for the current line. Press enter to go on."
# What F1 adds in every menu, and what F1 or H in the reader ends with.
quick_keys_help="Anywhere in the game: Page Up and Page Down, music louder and quieter; F3 and F4, game sounds quieter and louder; F5 and F6, speech slower and faster; F2, the last words again, shift F2 the ones before; control with plus or minus, larger or smaller print; control 0, large print on or off; control 9, its colours."

# wait_reader_help [SECONDS]: wait (default 10 s) for the result reader's help, the full one, the
# copy keys or the short one; then the half second in which a result lets keys go unheeded.
wait_reader_help() {
  _wait_spoken match "^($(_ere_quote "$reader_help")|$(_ere_quote "$reader_copy_help")|$(_ere_quote "$reader_short_help"))\$" \
    "${1:-10}" "the result reader's help was not spoken"
  printf 'ok: spoken: the result reader'"'"'s help\n'
  sleep 0.5
}

# _ere_quote TEXT: TEXT with every character an extended regular expression gives a meaning to
# escaped.
_ere_quote() { sed 's/[][\.|$(){}?+*^]/\\&/g' <<<"$1"; }

# ---- the sound server stalled, killed, started again ---------------------------------------------
# The rig's PulseAudio (tests/rig/with-services.sh): pulse_stop and pulse_continue stop and
# resume it (SIGSTOP, SIGCONT), pulse_kill kills it, pulse_restart starts it again on the same
# socket with the same sink, flowing; PULSE_PID is the one running now.
PULSE_PID=${RIG_PULSE_PID:-}
pulse_stop() { kill -STOP "$PULSE_PID"; }
pulse_continue() { kill -CONT "$PULSE_PID"; }
pulse_kill() {
  local deadline
  deadline=$(deadline_in 5)
  kill -KILL "$PULSE_PID"
  while _alive "$PULSE_PID"; do
    before "$deadline" || fail "PulseAudio $PULSE_PID outlived SIGKILL"
    _nap 0.02
  done
  wait "$PULSE_PID" 2>/dev/null || true
}
pulse_restart() {
  PULSE_PID=$("$RIG_PULSE_START") || fail "PulseAudio did not start again"
  # Not this shell's child: its start time tells it from a later process given the same PID.
  local born
  born=$(_start_time "$PULSE_PID")
  on_exit "[[ \$(_start_time $PULSE_PID) == $born ]] && kill $PULSE_PID 2>/dev/null"
}

# cpu_used PID SECONDS: the processor time (user and system, in seconds) PID uses in the next
# SECONDS.
cpu_used() {
  local before after
  before=$(_cpu_ticks "$1")
  sleep "$2"
  after=$(_cpu_ticks "$1")
  awk -v a="$before" -v b="$after" -v t="$(getconf CLK_TCK)" 'BEGIN { printf "%.2f\n", (b - a) / t }'
}
_cpu_ticks() {
  local stat
  read -r stat </proc/"$1"/stat
  stat=${stat##*) }
  awk '{ print $12 + $13 }' <<<"$stat"
}

# ---- the window as seen: screenshots, read by OCR --------------------------------------------
#   window_png FILE            the program's window as a PNG file
#   window_text                the words the window shows, one line of text a line, as OCR reads
#   wait_window_line ERE [S]   until a line OCR reads matches ERE (default 10 s); prints them all
#   word_height WORD           the height in pixels of the box OCR puts round WORD, last shot
#   window_png_file            the file of that last shot
#   window_dark                true when every pixel of the window is black

window_png() {
  xwd -silent -id "$PROGRAM_WINDOW" -out "$1.xwd" || fail "could not take a shot of the window"
  convert "$1.xwd" "$1" || fail "could not convert the window's shot"
  rm -f -- "$1.xwd"
}

# The last shot window_text took (it runs in command substitutions, so its name is fixed).
window_png_file() { printf '%s\n' "${SCRATCH:-$PWD}/window.png"; }
window_text() {
  window_png "$(window_png_file)"
  tesseract "$(window_png_file)" - 2>/dev/null
}

wait_window_line() {
  local ere=$1 deadline text
  deadline=$(deadline_in "${2:-10}")
  while :; do
    text=$(window_text)
    if grep -Eq -- "$ere" <<<"$text"; then
      echo "ok: the window shows /$ere/" >&2
      printf '%s\n' "$text"
      return 0
    fi
    before "$deadline" || break
    _nap 0.2
  done
  printf 'rig: the window shows:\n%s\n' "$text" | sed '2,$s/^/rig:   /' >&2
  fail "the window never showed /$ere/"
}

word_height() {
  tesseract "$(window_png_file)" - tsv 2>/dev/null |
    awk -F'\t' -v w="$1" '$12 == w { print $10; exit }'
}

window_dark() {
  local f=${SCRATCH:-$PWD}/window-dark.png
  window_png "$f"
  [[ $(convert "$f" -format '%[fx:maxima]' info:) == 0 ]]
}

# ---- a house's first room, heard --------------------------------------------------------------

# hear_first_room ROOM: from the main menu, open "Single game play", hear ROOM first and go back.
hear_first_room() {
  forget_spoken; tap Return
  wait_spoken_line "Select a room of the house"
  wait_spoken_line "$1"
  forget_spoken; tap Escape
  wait_spoken_line "Select an option from the menu by pressing enter."
}

# first_room ROOM: with errors.log removed, start the game, hear ROOM first and quit.
first_room() {
  rm -f errors.log
  start_game
  to_main_menu
  hear_first_room "$1"
  quit_game
}

# ---- sound scripts: stepped by marker files, or recorded whole ----------------------------------
# The script (started with start_script --no-window) waits with require("markers").wait_for(FILE)
# until the test touches FILE, and makes files of its own with mark(FILE) for wait_marker.

# wait_marker FILE [SECONDS]: FILE appears within SECONDS (default 10); else, or when the program
# ends first, the test fails with the program's last errors.
wait_marker() {
  local deadline
  deadline=$(deadline_in "${2:-10}")
  until [[ -e $1 ]]; do
    if [[ -e ${_status_file:-} ]] || ! before "$deadline"; then
      [[ -e $1 ]] && return 0
      _show_err
      if [[ -e ${_status_file:-} ]]; then fail "the program ended before $1 appeared"; fi
      fail "$1 did not appear within ${2:-10} s"
    fi
    _nap 0.01
  done
}

# output_streams: how many streams play into the rig's sound server (only this test's programs use
# it).
output_streams() { pactl list sink-inputs short 2>/dev/null | wc -l; }

# outputs_taken_down WHAT: within 10 s the program, resting in silence, has no output stream left.
outputs_taken_down() {
  local i
  for ((i = 0; i < 100; i++)); do [[ $(output_streams) == 0 ]] && break; sleep 0.1; done
  assert_eq 0 "$(output_streams)" "$1"
}

# record_run WAV FILE [ARGS...]: record the sink into WAV while the script host runs FILE with
# ARGS to its end (20 s at most); the test fails, with the script's errors, unless it ends with 0.
record_run() {
  local wav=$1 status
  shift
  record_start "$wav"
  start_program "$TQX_HOST" "$@"
  status=$(wait_exit 20) || fail "the script did not end"
  record_stop
  [[ $status == 0 ]] || { cat "$PROGRAM_ERR" >&2; fail "the script failed (status $status)"; }
}

# ---- the beat as heard: onsets on the sink, in wall-clock time -------------------------------
#   heard_start FILE           record_start FILE, and note how far the recording has got, often
#   heard_stop                 record_stop, and the notes end
#   heard_from_now             onsets are counted from what the recording holds now
#   wait_onsets N [S] [WHAT]   wait (default 10 s) for N onsets since heard_from_now; prints
#                              when each was heard, in microseconds of the wall clock
#   press_at KEY US...         press KEY (held 30 ms) at each of these wall-clock times
# An onset is the first millisecond louder than -40 dBFS after at least 150 ms below it. The
# recording's clock: a sample the file holds at wall time W reached the sink by W, so the
# earliest of (W - samples before it) over many notes is when the first sample did, to within
# a few milliseconds.

heard_start() {
  record_start "$1" || return 1
  _heard_file=$1
  (
    while :; do
      size=$(stat -c %s "$1") || exit 0
      printf '%s %s\n' "${EPOCHREALTIME//[!0-9]/}" "$size"
      _nap 0.003
    done
  ) >"$1.clock" &
  _heard_clock_pid=$!
  on_exit "_stop_pid $_heard_clock_pid"
  heard_from_now
}

heard_stop() {
  _stop_pid "$_heard_clock_pid"
  record_stop
}

heard_from_now() {
  local size
  size=$(stat -c %s "$_heard_file")
  _heard_at=$((44 + (size - 44) / 192 * 192))
}

# _heard_zero: the wall time (us) at which the recording's first sample reached the sink.
_heard_zero() {
  awk '$2 > 44 { z = $1 - int(($2 - 44) / 4) * 1000000 / 48000
    if (best == "" || z < best) best = z } END { if (best == "") exit 1; printf "%.0f\n", best }' \
    "$_heard_file.clock"
}

# _heard_onsets: the frame of each onset since heard_from_now, counted from the file's start.
_heard_onsets() {
  local size blocks
  size=$(stat -c %s "$_heard_file")
  blocks=$(((size - _heard_at) / 192))
  ((blocks > 0)) || return 0
  od -An -v -td2 -w192 -j "$_heard_at" -N $((blocks * 192)) "$_heard_file" |
    awk -v first=$(((_heard_at - 44) / 4)) '
      { p = 0; for (i = 1; i <= NF; i++) p += $i * $i; loud = p / NF > 107374 }
      loud && quiet >= 150 { print first + (NR - 1) * 48 }
      { quiet = loud ? 0 : quiet + 1 }
      BEGIN { quiet = 150 }'
}

wait_onsets() {
  local n=$1 deadline frames zero
  deadline=$(deadline_in "${2:-10}")
  while :; do
    frames=$(_heard_onsets)
    [[ -n $frames ]] && (($(wc -l <<<"$frames") >= n)) && break
    before "$deadline" || fail "${3:-$n sounds} not heard within ${2:-10} s (heard at frames: ${frames//$'\n'/ })"
    _nap 0.02
  done
  zero=$(_heard_zero) || fail "the recording's clock has no notes"
  head -n "$n" <<<"$frames" | awk -v z="$zero" '{ printf "%.0f\n", z + $1 * 1000000 / 48000 }'
}

press_at() {
  local key=$1 target now pause
  shift
  for target in "$@"; do
    now=${EPOCHREALTIME//[!0-9]/}
    if ((target > now)); then
      pause=$((target - now))
      printf -v pause "%d.%06d" $((pause / 1000000)) $((pause % 1000000))
      sleep "$pause"
    fi
    xdotool keydown --window "$PROGRAM_WINDOW" "$key" || fail "could not press $key"
    sleep 0.03
    xdotool keyup "$key" || fail "could not release $key"
  done
}
