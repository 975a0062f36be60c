# The driver half of a driven test (tests/e2e/scripts/driven.lua): source after tests/rig/lib.sh,
# start the script with rig_start, then answer its steps in order with `at`.

# at STEP CMD...: wait (30 s) until the script reaches STEP, run CMD, give the events time to reach
# the program's queues, then let the script go on.
at() {
  local name=$1 got deadline=$((SECONDS + 30))
  shift
  while :; do
    got=
    { read -r got <want; } 2>/dev/null || true
    [[ $got == "$name" ]] && break
    if ((SECONDS > deadline)) || ! kill -0 "$RIG_PID" 2>/dev/null; then
      _steps_report
      rig_fail "the script never reached step '$name' (last step: '$got')"
    fi
    sleep 0.02
  done
  "$@" >/dev/null || rig_fail "step '$name': '$*' failed"
  sleep "${STEP_SETTLE:-0.3}"
  : >"done.$name"
}

_steps_report() {
  if [[ -s ${RIG_ERR:-} ]]; then
    printf 'script stderr:\n' >&2
    tail -n 30 "$RIG_ERR" | sed 's/^/  | /' >&2
  fi
}

# finish WHAT: the script must end by itself with status 0.
finish() {
  local status
  status=$(rig_wait_exit 30) || status=timeout
  [[ $status == 0 ]] || _steps_report
  rig_assert_eq 0 "$status" "$1: the script's exit status"
}

# Runs the script half with the test helpers on its path.
start_script() {
  export LUA_PATH="$SRC_DIR/tests/e2e/scripts/?.lua;$SRC_DIR/tests/lua/?.lua;;"
  rig_start "$TQX_HOST" "$SRC_DIR/tests/e2e/scripts/$1"
}
