#!/usr/bin/env bash
# Scripts know when their speech has been said, and a stopped speech service never holds them:
# tqx.screen_reader's speaking and wait_speech through a service that takes a voice's time, and
# the same service stopped and continued.
set -euo pipefail
: "${SRC_DIR:?}" "${TQX_HOST:?}"
source "$SRC_DIR/tests/e2e/lib.sh"
source "$SRC_DIR/tests/e2e/slow_speech.sh"
scratch
slow_speech

SPEECH_PID_FILE=$SCRATCH/slow/speechd.pid start_script --no-window "$SCRIPTS/speech_finished.lua"
st=$(wait_exit 60) || st="still running"
sed 's/^/  /' "$PROGRAM_ERR"
assert_eq 0 "$st" "the script's exit status"
