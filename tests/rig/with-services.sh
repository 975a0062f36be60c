#!/usr/bin/env bash
# Runs a command beside private Xvfb, PulseAudio and speech-dispatcher instances, then stops them.
#
#   tests/rig/with-services.sh CMD [ARGS...]
#
# Exported to CMD: RIG_DIR DISPLAY XDG_RUNTIME_DIR PULSE_SERVER PULSE_CLIENTCONFIG PULSE_COOKIE
# PULSE_SINK SPEECHD_ADDRESS RIG_SPOKEN RIG_SPEECH_PARAMS DBUS_SESSION_BUS_ADDRESS, and a HOME, XDG_*_HOME and
# TMPDIR of its own inside RIG_DIR, so runs side by side share nothing.
# RIG_KEEP=1 leaves RIG_DIR (logs, configs, the speech record) in place after the run.
# RIG_SERVICE_TIMEOUT (seconds, default 15) bounds each service's start.
#
# Every process started here, and everything they start, inherits RIG_DIR in its environment;
# at the end whatever still carries this RIG_DIR is stopped. If the rig itself is killed
# (ctest's time-out sends SIGKILL, which no shell can trap), a watchdog outside its process tree
# notices within a quarter of a second and does the same (tests/rig/watchdog.sh).
set -euo pipefail
# Readiness tests and handlers are called through wait_for and trap.
# shellcheck disable=SC2317

if (($# == 0)); then
  printf 'usage: %s CMD [ARGS...]\n' "$0" >&2
  exit 2
fi

readonly START_TIMEOUT=${RIG_SERVICE_TIMEOUT:-15}

say() { printf 'rig: %s\n' "$*" >&2; }

# Everything below lives in one private directory. Its path is embedded in a shell command run by
# speech-dispatcher's module, so it must not need quoting; fall back to /tmp if TMPDIR would.
# Socket paths inside it must also stay well under the kernel's 108 bytes.
RIG_DIR=$(mktemp -d "${TMPDIR:-/tmp}/rig.XXXXXXXX")
if [[ ! $RIG_DIR =~ ^[A-Za-z0-9._/-]+$ ]] || ((${#RIG_DIR} > 60)); then
  rmdir "$RIG_DIR"
  RIG_DIR=$(mktemp -d /tmp/rig.XXXXXXXX)
fi
chmod 700 "$RIG_DIR"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# The watchdog must not carry the mark, or it would stop itself.
env -u RIG_DIR setsid --fork bash "$here/watchdog.sh" "$RIG_DIR" "$$" </dev/null >/dev/null 2>&1
export RIG_DIR

# PIDs of what we started, in start order; stopped in reverse order.
started=()
names=()
cmd_pid=

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }'; }

# _alive, _stop_pid PID SIGNAL NAME, _nap and socket_listening.
# shellcheck source=tests/rig/processes.sh
source "$here/processes.sh"

cleaned=
cleanup() {
  [[ -n $cleaned ]] && return 0
  cleaned=1
  local i
  if [[ -n $cmd_pid ]]; then
    _stop_pid "$cmd_pid" TERM "${1:-command}"
  fi
  for ((i = ${#started[@]} - 1; i >= 0; i--)); do
    _stop_pid "${started[i]}" TERM "${names[i]}"
  done
  # Programs the command left behind (a test that failed half-way, say).
  env -u RIG_DIR bash "$here/watchdog.sh" --sweep "$RIG_DIR" || true
  if [[ ${RIG_KEEP:-0} == 1 ]]; then
    say "kept $RIG_DIR"
  else
    rm -rf -- "$RIG_DIR"
  fi
}

on_signal() {
  local sig=$1 code=$2
  trap - INT TERM HUP
  say "caught SIG$sig; stopping"
  if [[ -n $cmd_pid ]] && _alive "$cmd_pid"; then
    kill -"$sig" "$cmd_pid" 2>/dev/null || true
  fi
  cleanup "command"
  exit "$code"
}

trap cleanup EXIT
trap 'on_signal INT 130' INT
trap 'on_signal TERM 143' TERM
trap 'on_signal HUP 129' HUP

# failed NAME LOG WHY: report a service that did not come up, with the end of its log.
failed() {
  local name=$1 log=$2 why=$3
  say "$name failed to start: $why"
  if [[ -s $log ]]; then
    say "last lines of $log:"
    tail -n 20 "$log" | sed 's/^/rig:   /' >&2
  else
    say "($log is empty)"
  fi
  exit 1
}

# wait_for NAME PID LOG TEST...: poll TEST until it succeeds, the service dies or time runs out.
wait_for() {
  local name=$1 pid=$2 log=$3
  shift 3
  local deadline=$((SECONDS + START_TIMEOUT))
  until "$@"; do
    _alive "$pid" || failed "$name" "$log" "it exited"
    ((SECONDS < deadline)) || failed "$name" "$log" "not ready after ${START_TIMEOUT} s"
    sleep 0.02
  done
}

# Nothing in the run may reach a session bus, or spawn one (pulseaudio tries; so may clients).
export DBUS_SESSION_BUS_ADDRESS="unix:path=$RIG_DIR/no-session-bus"

export XDG_RUNTIME_DIR=$RIG_DIR/xdg
mkdir -m 700 "$XDG_RUNTIME_DIR"

# --- Xvfb ------------------------------------------------------------------------------------
# -displayfd picks a free display number and writes it once the server accepts connections.
t0=$(now)
x_log=$RIG_DIR/xvfb.log
x_fd=$RIG_DIR/xvfb.display
: >"$x_fd"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$x_fd" >"$x_log" 2>&1 </dev/null &
started+=($!)
names+=(Xvfb)
# read succeeds only on a complete line: the number is written whole once the server is ready.
has_display() { read -r display <"$x_fd" && [[ $display =~ ^[0-9]+$ ]]; }
wait_for Xvfb "$!" "$x_log" has_display
export DISPLAY=:$display
t_x=$(elapsed "$t0")

# --- PulseAudio ------------------------------------------------------------------------------
# As root, pulseaudio only runs per-user with --system=false (it then just warns); libpulse never
# autospawns for root anyway, and autospawn = no covers everyone else. Every path it would take
# from HOME is pointed into RIG_DIR so the user's own configuration plays no part.
t0=$(now)
p_dir=$RIG_DIR/pulse
mkdir -m 700 "$p_dir" "$p_dir/home" "$p_dir/config" "$p_dir/state" "$p_dir/runtime"
p_log=$p_dir/pulse.log
p_sock=$p_dir/native
cat >"$p_dir/daemon.conf" <<EOF
exit-idle-time = -1
realtime-scheduling = no
high-priority = no
flat-volumes = no
default-sample-rate = 48000
default-sample-channels = 2
EOF
cat >"$p_dir/client.conf" <<EOF
autospawn = no
default-server = unix:$p_sock
cookie-file = $p_dir/cookie
EOF
: >"$p_log"
(
  export HOME=$p_dir/home PULSE_CONFIG=$p_dir/daemon.conf PULSE_CONFIG_PATH=$p_dir/config \
    PULSE_STATE_PATH=$p_dir/state PULSE_RUNTIME_PATH=$p_dir/runtime \
    PULSE_CLIENTCONFIG=$p_dir/client.conf
  unset DISPLAY
  exec pulseaudio --daemonize=no --exit-idle-time=-1 --system=false -n --use-pid-file=no \
    --load="module-native-protocol-unix auth-anonymous=1 socket=$p_sock" \
    --load="module-null-sink sink_name=ci_sink rate=48000 channels=2" \
    --log-target="file:$p_log"
) </dev/null >>"$p_log" 2>&1 &
started+=($!)
names+=(PulseAudio)
export PULSE_SERVER=unix:$p_sock
export PULSE_CLIENTCONFIG=$p_dir/client.conf
export PULSE_COOKIE=$p_dir/cookie
export PULSE_SINK=ci_sink
pulse_answers() { timeout 2 pactl info >/dev/null 2>&1; }
wait_for PulseAudio "$!" "$p_log" pulse_answers
pactl list short sinks | grep -q '^[0-9]*[[:space:]]ci_sink[[:space:]]' \
  || failed PulseAudio "$p_log" "no sink ci_sink"

# A null sink left idle stalls the first playback by up to 2 s; a recorder on its monitor keeps it
# running for the whole run.
parecord --device=ci_sink.monitor --raw --latency-msec=20 /dev/null \
  </dev/null >"$p_dir/keepalive.log" 2>&1 &
started+=($!)
names+=("keep-alive recorder")
keepalive_connected() { pactl list short source-outputs | grep -q .; }
wait_for "keep-alive recorder" "$!" "$p_dir/keepalive.log" keepalive_connected
# The null sink renders its first block of 2 s before it notices the low latency asked for: until
# then nothing plays or records. Suspending and resuming it restarts it at the new latency; then
# wait until a recorder sees data, so tests never meet that stall.
pactl suspend-sink ci_sink 1 && pactl suspend-sink ci_sink 0 \
  || failed PulseAudio "$p_log" "could not restart ci_sink"
probe_raw=$p_dir/probe.raw
parecord --device=ci_sink.monitor --raw --latency-msec=20 "$probe_raw" \
  </dev/null >"$p_dir/probe.log" 2>&1 &
probe_pid=$!
started+=("$probe_pid")
names+=("probe recorder")
sink_flows() { [[ -s $probe_raw ]]; }
wait_for "PulseAudio null sink" "$probe_pid" "$p_log" sink_flows
_stop_pid "$probe_pid" TERM "probe recorder"
rm -f "$probe_raw"
t_p=$(elapsed "$t0")

# --- speech-dispatcher -----------------------------------------------------------------------
# The one module writes each message to RIG_SPOKEN. sd_generic splits text at its delimiters
# (punctuation by default); the only delimiter is a byte no message contains, so a message stays
# one line. It escapes $DATA for single quotes only, hence '$DATA' and never "$DATA".
# libspeechd sets each connection's language from the client's locale ("C" when none is set) and
# sd_generic recodes text to Latin-1 for any language it has no entry for, so the usual ones are
# listed as UTF-8.
t0=$(now)
s_dir=$RIG_DIR/speechd
mkdir -p "$s_dir/conf/modules" "$s_dir/log"
s_sock=$s_dir/speechd.sock
s_log=$s_dir/speechd.out
export RIG_SPOKEN=$RIG_DIR/spoken.txt
export RIG_SPEECH_PARAMS=$RIG_DIR/speech_params.txt
: >"$RIG_SPOKEN"
: >"$RIG_SPEECH_PARAMS"
cat >"$s_dir/conf/speechd.conf" <<EOF
LogLevel 2
LogDir "$s_dir/log"
Timeout 0
AudioOutputMethod "alsa"
AudioALSADevice "null"
AddModule "recorder" "sd_generic" "recorder.conf"
DefaultModule recorder
DefaultLanguage "en"
EOF
{
  # A second record holds each text after the voice it was said with (rate, pitch and volume in
  # the service's units, -100 to 100). The module fills in each of its variables once only.
  printf '%s\n' "GenericExecuteSynth \"printf '%s\\\\n' \\'\$DATA\\' | tee -a $RIG_SPOKEN | sed 's/^/rate=\$RATE pitch=\$PITCH volume=\$VOLUME voice=\$VOICE language=\$LANGUAGE /' >> $RIG_SPEECH_PARAMS\""
  printf '%s\n' 'GenericRateAdd 0' 'GenericRateMultiply 100' 'GenericPitchAdd 0' \
    'GenericPitchMultiply 100' 'GenericVolumeAdd 0' 'GenericVolumeMultiply 100'
  printf 'GenericDelimiters "\001"\n'
  printf '%s\n' 'GenericMaxChunkLength 100000' \
    'GenericLanguage "en" "en" "utf-8"' \
    'AddVoice "en" "MALE1" "default"' 'AddVoice "en" "FEMALE1" "second"'
  for lang in c posix en-us en-gb es; do
    printf 'GenericLanguage "%s" "%s" "utf-8"\n' "$lang" "$lang"
    printf 'AddVoice "%s" "MALE1" "default"\nAddVoice "%s" "FEMALE1" "second"\n' "$lang" "$lang"
  done
} >"$s_dir/conf/modules/recorder.conf"
: >"$s_log"
(
  export HOME=$s_dir
  exec speech-dispatcher -s -C "$s_dir/conf" -c unix_socket -S "$s_sock" -t 0 \
    -P "$s_dir/speechd.pid" -L "$s_dir/log"
) </dev/null >>"$s_log" 2>&1 &
s_pid=$!
started+=("$s_pid")
names+=(speech-dispatcher)
export SPEECHD_ADDRESS=unix_socket:$s_sock
# Connecting before the socket listens would make libspeechd autospawn a stray server of its own.
speechd_listens() { socket_listening "$s_sock"; }
wait_for speech-dispatcher "$s_pid" "$s_log" speechd_listens

probe="rig's \"probe\";  two  spaces; \$HOME \`x\` café \\ end"
spoke=$RIG_DIR/probe.out
if ! timeout "$START_TIMEOUT" spd-say -w -- "$probe" >"$spoke" 2>&1; then
  cat "$spoke" >>"$s_log"
  failed speech-dispatcher "$s_log" "spd-say did not finish"
fi
probe_arrived() { [[ -s $RIG_SPOKEN ]]; }
wait_for speech-dispatcher "$s_pid" "$s_log" probe_arrived
got=$(<"$RIG_SPOKEN")
if [[ $got != "$probe" ]]; then
  say "speech record mangles text: sent [$probe], recorded [$got]"
  failed speech-dispatcher "$s_log" "message not recorded intact"
fi
: >"$RIG_SPOKEN"
: >"$RIG_SPEECH_PARAMS"
t_s=$(elapsed "$t0")

say "services up: Xvfb $DISPLAY ${t_x} s, PulseAudio ${t_p} s, speech-dispatcher ${t_s} s"

# --- restarting the sound server -----------------------------------------------------------
# Tests that stop, kill and restart PulseAudio (tests/e2e/lib.sh) start it again through this
# script: the same socket, sink and settings, and the sink made to flow again as at the start.
# RIG_PULSE_PID is the server the rig started.
for ((i = 0; i < ${#names[@]}; i++)); do
  [[ ${names[i]} == PulseAudio ]] && export RIG_PULSE_PID=${started[i]}
done
export RIG_PULSE_START=$p_dir/start-again.sh
cat >"$RIG_PULSE_START" <<EOF
#!/usr/bin/env bash
# Starts the rig's PulseAudio again in the background; prints its PID once the sink flows.
set -euo pipefail
(
  export HOME=$p_dir/home PULSE_CONFIG=$p_dir/daemon.conf PULSE_CONFIG_PATH=$p_dir/config \\
    PULSE_STATE_PATH=$p_dir/state PULSE_RUNTIME_PATH=$p_dir/runtime \\
    PULSE_CLIENTCONFIG=$p_dir/client.conf
  unset DISPLAY
  exec pulseaudio --daemonize=no --exit-idle-time=-1 --system=false -n --use-pid-file=no \\
    --load="module-native-protocol-unix auth-anonymous=1 socket=$p_sock" \\
    --load="module-null-sink sink_name=ci_sink rate=48000 channels=2" \\
    --log-target="file:$p_log.again"
) </dev/null >>"$p_log.again" 2>&1 &
pid=\$!
for ((i = 0; i < 500; i++)); do
  timeout 2 pactl info >/dev/null 2>&1 && break
  kill -0 "\$pid" 2>/dev/null || { echo "PulseAudio did not start again" >&2; exit 1; }
  sleep 0.02
done
# As at the rig's start: a keep-alive recorder, and the sink restarted at its low latency.
parecord --device=ci_sink.monitor --raw --latency-msec=20 /dev/null </dev/null >/dev/null 2>&1 &
for ((i = 0; i < 500; i++)); do
  pactl list short source-outputs | grep -q . && break
  sleep 0.02
done
pactl suspend-sink ci_sink 1 && pactl suspend-sink ci_sink 0
echo "\$pid"
EOF
chmod +x "$RIG_PULSE_START"

# --- the command -----------------------------------------------------------------------------
# A home and temporary folder of its own: nothing it writes there (house.json, Allegro's and
# OpenAL's user files, scratch folders) meets another run's.
export HOME=$RIG_DIR/home TMPDIR=$RIG_DIR/tmp
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share \
  XDG_CACHE_HOME=$HOME/.cache XDG_STATE_HOME=$HOME/.local/state
mkdir -p "$HOME" "$TMPDIR"

# Run in the background so a TERM sent to the rig is handled at once (bash defers traps while a
# foreground child runs). Background jobs get SIGINT ignored and stdin from /dev/null; give the
# command back both.
{ exec 3<&0; } 2>/dev/null || exec 3</dev/null
env --default-signal=INT,QUIT "$@" <&3 3<&- &
cmd_pid=$!
set +e
wait "$cmd_pid"
status=$?
set -e
cmd_pid=
exit "$status"
