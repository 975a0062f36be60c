# Helpers for whole-program tests run under tests/rig/with-services.sh: scratch folders, driving a
# program with keys, recording and measuring sound, reading what was spoken.
#
# Source it from bash (set -euo pipefail is fine). Functions report failures on stderr and return
# non-zero; rig_fail and rig_assert_eq end the test. On exit, programs and recorders started here
# are stopped: a test that sets its own EXIT trap should call rig_cleanup from it (or add commands
# with rig_on_exit instead).
#
# Settings: RIG_TIMEOUT (s, default 60) bounds each program; RIG_KEY_DELAY (s, default 0.1) is the
# pause after each key.

# shellcheck shell=bash
# Variables set here (RIG_STATUS, RIG_OUT...) are for the test that sources this file.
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

_rig_say() { printf 'rig: %s\n' "$*" >&2; }

# ---- clean-up ---------------------------------------------------------------------------------

_rig_owned=()     # wrappers and recorders started by this shell
_rig_on_exit=()

rig_on_exit() { _rig_on_exit+=("$1"); }

# Deadlines in microseconds from EPOCHREALTIME (the locale may make its point a comma).
_rig_deadline() {
  local now=${EPOCHREALTIME//[!0-9]/}
  awk -v n="$now" -v s="$1" 'BEGIN { printf "%.0f\n", n + s * 1e6 }'
}
_rig_before() { ((${EPOCHREALTIME//[!0-9]/} < $1)); }

# (Not $(<file): a vanished file there ends the whole shell under set -e, even after ||.)
_rig_alive() {
  local state
  { read -r state </proc/"$1"/stat; } 2>/dev/null || return 1
  state=${state##*) }
  [[ ${state%% *} != Z ]]
}

# _rig_stop PID SIGNAL: signal PID, give it 3 s, then kill it; reap it if it is our child.
_rig_stop() {
  local pid=$1 sig=${2:-TERM} i
  if _rig_alive "$pid"; then
    kill -"$sig" "$pid" 2>/dev/null || true
    for ((i = 0; i < 60; i++)); do
      _rig_alive "$pid" || break
      sleep 0.05
    done
    _rig_alive "$pid" && kill -KILL "$pid" 2>/dev/null
  fi
  wait "$pid" 2>/dev/null || true
}

rig_cleanup() {
  local cmd pid
  for cmd in "${_rig_on_exit[@]}"; do
    eval "$cmd" || true
  done
  _rig_on_exit=()
  [[ -n ${RIG_REC_PID:-} ]] && rig_record_stop 2>/dev/null
  for pid in "${_rig_owned[@]}"; do
    _rig_stop_program "$pid"
  done
  _rig_owned=()
}

trap rig_cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# ---- assertions -------------------------------------------------------------------------------

rig_fail() {
  printf 'FAIL: %s\n' "$*" >&2
  exit 1
}

# rig_assert_eq EXPECTED ACTUAL WHAT
rig_assert_eq() {
  if [[ $1 == "$2" ]]; then
    printf 'ok: %s = [%s]\n' "$3" "$2"
  else
    rig_fail "$3: expected [$1], got [$2]"
  fi
}

# rig_assert_between LOW HIGH ACTUAL WHAT: numeric LOW <= ACTUAL <= HIGH.
rig_assert_between() {
  if awk -v lo="$1" -v hi="$2" -v x="$3" 'BEGIN { exit !(x + 0 == x && x >= lo && x <= hi) }'; then
    printf 'ok: %s = %s (within %s..%s)\n' "$4" "$3" "$1" "$2"
  else
    rig_fail "$4: expected $1..$2, got [$3]"
  fi
}

# ---- scratch folder ---------------------------------------------------------------------------

# rig_scratch: make a fresh working folder with its own HOME and cd into it; sets SCRATCH.
rig_scratch() {
  SCRATCH=$(mktemp -d "${RIG_DIR:-${TMPDIR:-/tmp}}/scratch.XXXXXXXX")
  export SCRATCH
  mkdir -p "$SCRATCH/home"
  export HOME=$SCRATCH/home
  export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share \
    XDG_CACHE_HOME=$HOME/.cache XDG_STATE_HOME=$HOME/.local/state
  cd "$SCRATCH" || return 1
}

_rig_need_scratch() {
  [[ -n ${SCRATCH:-} && -d $SCRATCH ]] || rig_scratch
}

# ---- the program under test -------------------------------------------------------------------

# The wrapper between the test and `timeout`: it writes the exit status to a file, so the status
# can be read from any subshell (as in st=$(rig_wait_exit)), and passes signals on to timeout,
# which hands them to the program's whole process group.
_rig_supervise() {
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
    _rig_alive "$child" || break
  done
  printf '%s\n' "$status" >"$status_file.tmp"
  mv "$status_file.tmp" "$status_file"
  exit "$status"
}

# rig_start PROGRAM [ARGS...]: start PROGRAM in the background in the current folder, bounded by
# RIG_TIMEOUT. Sets RIG_PID (signal it to stop the program), RIG_OUT and RIG_ERR (its stdout and
# stderr files).
rig_start() {
  _rig_need_scratch
  RIG_RUN=$((${RIG_RUN:-0} + 1))
  RIG_OUT=$SCRATCH/run$RIG_RUN.out
  RIG_ERR=$SCRATCH/run$RIG_RUN.err
  _rig_status_file=$SCRATCH/run$RIG_RUN.status
  RIG_WINDOW=
  RIG_STATUS=
  rm -f "$SCRATCH/.rig_window"
  _rig_supervise "$_rig_status_file" "${RIG_TIMEOUT:-60}" "$@" </dev/null >"$RIG_OUT" 2>"$RIG_ERR" &
  RIG_PID=$!
  _rig_owned+=("$RIG_PID")
}

# rig_stop: stop the program started last: SIGTERM, and after 3 s SIGKILL to its whole process
# group. Tests may also signal RIG_PID themselves.
rig_stop() {
  [[ -n ${RIG_PID:-} ]] || { _rig_say "rig_stop: no program was started"; return 1; }
  _rig_stop_program "$RIG_PID"
}

_rig_stop_program() {
  local wrapper=$1 group='' i
  # timeout, the wrapper's child, leads the program's process group.
  read -r group < <(_rig_children "$wrapper") || true
  _rig_stop "$wrapper" TERM
  if [[ -n $group ]] && _rig_alive "$group"; then
    kill -KILL -- "-$group" 2>/dev/null || true
    for ((i = 0; i < 20; i++)); do
      _rig_alive "$group" || break
      sleep 0.05
    done
  fi
}

# _rig_children PID: the PIDs whose parent is PID.
_rig_children() {
  local stat f state ppid
  for f in /proc/[0-9]*/stat; do
    { read -r stat <"$f"; } 2>/dev/null || continue
    read -r state ppid _ <<<"${stat##*) }"
    [[ $ppid == "$1" ]] && printf '%s\n' "${f//[!0-9]/}"
  done
  return 0
}

# rig_program_pid: the PID of the program itself (wrapper -> timeout -> program).
rig_program_pid() {
  local t p deadline
  [[ -n ${RIG_PID:-} ]] || { _rig_say "rig_program_pid: no program was started"; return 1; }
  deadline=$(_rig_deadline 5)
  while _rig_before "$deadline"; do
    for t in $(_rig_children "$RIG_PID"); do
      p=$(_rig_children "$t")
      if [[ -n $p ]]; then
        printf '%s\n' "${p%%$'\n'*}"
        return 0
      fi
    done
    _rig_alive "$RIG_PID" || break
    sleep 0.02
  done
  _rig_say "no running program under rig_start's PID $RIG_PID"
  return 1
}

_rig_show_err() {
  if [[ -s ${RIG_ERR:-} ]]; then
    _rig_say "last lines of the program's stderr ($RIG_ERR):"
    tail -n 20 "$RIG_ERR" | sed 's/^/rig:   /' >&2
  fi
}

# rig_window [PID]: wait (10 s) for PID's window (default: the program's), focus it and put the
# pointer over it; print its id. Keys then go to it.
rig_window() {
  local pid=${1:-} w
  if [[ -z $pid ]]; then
    pid=$(rig_program_pid) || return 1
  fi
  # --onlyvisible: a window must be mapped before it can take the focus.
  w=$(timeout 10 xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -n 1) || true
  if [[ -z $w ]]; then
    _rig_say "no window from PID $pid within 10 s"
    _rig_show_err
    return 1
  fi
  _rig_focus "$w"
}

# rig_window_named NAME: the same for a window found by its title (a regular expression), for
# programs that do not tell X their PID.
rig_window_named() {
  local w
  w=$(timeout 10 xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
  if [[ -z $w ]]; then
    _rig_say "no window named /$1/ within 10 s"
    return 1
  fi
  _rig_focus "$w"
}

# _rig_pointer_in X Y WIDTH HEIGHT: whether the pointer is inside that rectangle of the screen.
_rig_pointer_in() {
  local X=-1 Y=-1
  eval "$(xdotool getmouselocation --shell 2>/dev/null | grep -E '^(X|Y)=[0-9]+$')"
  ((X >= $1 && X < $1 + $3 && Y >= $2 && Y < $2 + $4))
}

_rig_focus() {
  local w=$1 deadline X=0 Y=0 WIDTH=2 HEIGHT=2
  # With no window manager windowactivate fails; windowfocus sets the input focus directly.
  if ! timeout 5 xdotool windowfocus --sync "$w"; then
    _rig_say "could not focus window $w"
    return 1
  fi
  eval "$(xdotool getwindowgeometry --shell "$w" | grep -E '^(X|Y|WIDTH|HEIGHT)=[0-9]+$')"
  # Key events are lost unless the pointer is over the window. (mousemove --sync hangs when the
  # pointer is already there, as it is for a window centred on the screen, so poll instead.)
  xdotool mousemove --window "$w" $((WIDTH / 2)) $((HEIGHT / 2)) || true
  deadline=$(_rig_deadline 2)
  until _rig_pointer_in "$X" "$Y" "$WIDTH" "$HEIGHT"; do
    if ! _rig_before "$deadline"; then
      _rig_say "pointer did not move over window $w"
      return 1
    fi
    sleep 0.02
  done
  RIG_WINDOW=$w
  if [[ -n ${SCRATCH:-} ]]; then
    printf '%s\n' "$w" >"$SCRATCH/.rig_window"
  fi
  printf '%s\n' "$w"
}

# The window found by rig_window, even when that ran in a subshell.
_rig_win() {
  if [[ -z ${RIG_WINDOW:-} && -n ${SCRATCH:-} && -s $SCRATCH/.rig_window ]]; then
    read -r RIG_WINDOW <"$SCRATCH/.rig_window" || true
  fi
  if [[ -z ${RIG_WINDOW:-} ]]; then
    rig_window >/dev/null || return 1
  fi
}

# rig_key KEY...: press and release each key (xdotool names: Down, Return, shift+c...).
rig_key() {
  local k
  _rig_win || return 1
  for k in "$@"; do
    xdotool key --window "$RIG_WINDOW" "$k" || { _rig_say "xdotool key $k failed"; return 1; }
    sleep "${RIG_KEY_DELAY:-0.1}"
  done
}

# rig_keydown KEY / rig_keyup KEY: press, or release, one key (hold it in between).
rig_keydown() {
  _rig_win || return 1
  xdotool keydown --window "$RIG_WINDOW" "$1" || { _rig_say "xdotool keydown $1 failed"; return 1; }
  sleep "${RIG_KEY_DELAY:-0.1}"
}

rig_keyup() {
  _rig_win || return 1
  xdotool keyup --window "$RIG_WINDOW" "$1" || { _rig_say "xdotool keyup $1 failed"; return 1; }
  sleep "${RIG_KEY_DELAY:-0.1}"
}

# rig_type TEXT: type TEXT character by character (50 ms apart).
rig_type() {
  _rig_win || return 1
  xdotool type --window "$RIG_WINDOW" --delay 50 -- "$1" || { _rig_say "xdotool type failed"; return 1; }
  sleep "${RIG_KEY_DELAY:-0.1}"
}

# rig_wait_exit [SECONDS]: wait (default 15 s) for the program to end; print its exit status
# (124 if RIG_TIMEOUT cut it short) and set RIG_STATUS. If it is still running after SECONDS, it is
# stopped and the call fails.
rig_wait_exit() {
  local limit=${1:-15} deadline status
  [[ -n ${_rig_status_file:-} ]] || { _rig_say "rig_wait_exit: no program was started"; return 1; }
  deadline=$(_rig_deadline "$limit")
  while [[ ! -s $_rig_status_file ]]; do
    if ! _rig_before "$deadline"; then
      _rig_say "program (PID $RIG_PID) still running after ${limit} s; stopping it"
      _rig_show_err
      rig_stop
      return 1
    fi
    sleep 0.05
  done
  wait "$RIG_PID" 2>/dev/null || true
  status=$(<"$_rig_status_file")
  RIG_STATUS=$status
  printf '%s\n' "$status"
}

# ---- sound ------------------------------------------------------------------------------------

# rig_record_start FILE: record what reaches ci_sink to a 48 kHz stereo WAV until rig_record_stop.
rig_record_start() {
  local file=$1 deadline
  deadline=$(_rig_deadline 5)
  [[ -z ${RIG_REC_PID:-} ]] || { _rig_say "a recording is already running"; return 1; }
  RIG_REC_FILE=$file
  parecord --device=ci_sink.monitor --file-format=wav --latency-msec=20 \
    --rate=48000 --channels=2 --format=s16le "$file" </dev/null 2>"$file.log" &
  RIG_REC_PID=$!
  # Returns once samples are arriving, so nothing played after this call is missed.
  until [[ -f $file ]] && (($(stat -c %s "$file") > 4096)); do
    if ! _rig_alive "$RIG_REC_PID" || ! _rig_before "$deadline"; then
      _rig_say "recorder did not start:"
      cat "$file.log" >&2
      _rig_stop "$RIG_REC_PID" INT
      RIG_REC_PID=
      return 1
    fi
    sleep 0.01
  done
}

# rig_record_stop: stop the recording cleanly (SIGINT makes parecord finish the WAV header).
rig_record_stop() {
  [[ -n ${RIG_REC_PID:-} ]] || { _rig_say "no recording running"; return 1; }
  _rig_stop "$RIG_REC_PID" INT
  RIG_REC_PID=
}

# _rig_stats FILE CHANNEL LABEL: one figure from sox's stats, -inf as -200.
_rig_stats() {
  local file=$1 ch=${2:-} label=$3 out value
  local -a remix=()
  [[ -n $ch ]] && remix=(remix "$ch")
  out=$(sox "$file" -n "${remix[@]}" stats 2>&1) || { _rig_say "sox failed on $file: $out"; return 1; }
  value=$(awk -v l="$label" 'index($0, l) == 1 { print $(split(l, w, " ") + 1); exit }' <<<"$out")
  if [[ -z $value ]]; then
    _rig_say "no audio in $file"
    return 1
  fi
  [[ $value == -inf ]] && value=-200
  printf '%s\n' "$value"
}

# rig_level FILE [CHANNEL]: RMS level in dBFS (-200 for digital silence); CHANNEL 1 left, 2 right.
rig_level() { _rig_stats "$1" "${2:-}" "RMS lev dB"; }

# rig_peak FILE [CHANNEL]: peak level in dBFS, likewise.
rig_peak() { _rig_stats "$1" "${2:-}" "Pk lev dB"; }

# _rig_spectrum_peak FILE CHANNEL [RATE]: strongest frequency above 20 Hz in the spectra that sox
# prints for 4096-sample blocks (summed over the file), refined by a parabola through the log
# magnitudes of the best bin and its neighbours.
_rig_spectrum_peak() {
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

# rig_freq FILE [CHANNEL]: dominant frequency in Hz (of both channels mixed, or of CHANNEL).
# Bins are 11.7 Hz wide at 48 kHz, so once the peak is known the file is resampled to just over
# twice its frequency and measured again with finer bins: within about 0.5 Hz below 4 kHz.
rig_freq() {
  local file=$1 ch=${2:--} coarse fine rate
  coarse=$(_rig_spectrum_peak "$file" "$ch") \
    || { _rig_say "no spectrum from $file (shorter than 4096 samples?)"; return 1; }
  rate=$(awk -v f="$coarse" 'BEGIN { r = 1000 * int(f * 2.5 / 1000 + 1); print (r < 2000) ? 2000 : r }')
  if fine=$(_rig_spectrum_peak "$file" "$ch" "$rate") && [[ -n $fine ]]; then
    printf '%s\n' "$fine"
  else
    printf '%s\n' "$coarse"
  fi
}

# rig_trim_silence IN OUT: copy IN without its leading and trailing silence (below -60 dBFS).
rig_trim_silence() {
  sox "$1" "$2" silence 1 0.005 -60d reverse silence 1 0.005 -60d reverse
}

# rig_duration FILE: length in seconds.
rig_duration() { soxi -D "$1"; }

# ---- speech -----------------------------------------------------------------------------------

# rig_spoken: everything spoken so far, one message a line.
rig_spoken() { cat -- "$RIG_SPOKEN"; }

rig_spoken_clear() { : >"$RIG_SPOKEN"; }

# rig_wait_spoken PATTERN [SECONDS]: wait (default 10 s) for a spoken line matching the
# extended regular expression PATTERN.
rig_wait_spoken() {
  local pattern=$1 limit=${2:-10} deadline
  deadline=$(_rig_deadline "$limit")
  until grep -Eq -- "$pattern" "$RIG_SPOKEN"; do
    if ! _rig_before "$deadline"; then
      _rig_say "nothing matching /$pattern/ was spoken within ${limit} s; spoken so far:"
      sed 's/^/rig:   | /' "$RIG_SPOKEN" >&2
      return 1
    fi
    sleep 0.05
  done
}

# ---- desktop ----------------------------------------------------------------------------------

# rig_fake_xdg_open: an xdg-open first on PATH that appends each argument, one a line, to
# $SCRATCH/xdg-open.args and succeeds.
rig_fake_xdg_open() {
  local record
  _rig_need_scratch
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
