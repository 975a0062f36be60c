#!/usr/bin/env bash
# tqx.screen_reader speaking through real speech-dispatcher servers: the rig's, a slow private one
# that shows cancelling and the shared connection, and one that only starts after the script.
set -euo pipefail
: "${SRC_DIR:?}" "${TQX_HOST:?}" "${RIG_SPOKEN:?needs the test services}"
source "$SRC_DIR/tests/e2e/lib.sh"
scratch

forget_spoken
start_script --no-window "$SCRIPTS/speech_rig.lua"
expect_exit 0 30 "speech through the rig's service"

start_speech_server "$SCRATCH/slow" 0.5
SPEECH_RECORD=$SCRATCH/slow/spoken.txt SPEECH_SOCKET=$SCRATCH/slow/speechd.sock \
  SPEECHD_ADDRESS=unix_socket:$SCRATCH/slow/speechd.sock start_script --no-window "$SCRIPTS/speech_private.lua"
expect_exit 0 30 "speech through a slow private service"
# The service logs every command it is sent at this log level, the client's name among them.
grep -q 'CLIENT_NAME ".*:qxengine:' "$SCRATCH"/slow/log/speech-dispatcher.log ||
  fail "the client did not name itself qxengine"
echo "ok: the client names itself qxengine"

mkdir -p "$SCRATCH/late"
SPEECH_RECORD=$SCRATCH/late/spoken.txt \
  SPEECHD_ADDRESS=unix_socket:$SCRATCH/late/speechd.sock start_script --no-window "$SCRIPTS/speech_late.lua"
at start_server start_speech_server "$SCRATCH/late"
at stop_server eval 'kill "$SPEECHD_PID" && wait "$SPEECHD_PID" 2>/dev/null; true'
expect_exit 0 30 "speech with a service that starts late and then stops"
assert_eq "survived the stopped service" "$(cat "$PROGRAM_OUT")" "the script ran to its end"
sed 's/^/  /' "$PROGRAM_ERR"
