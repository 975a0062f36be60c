#!/usr/bin/env bash
# The game without a window (no display, a display that cannot be reached, no sound system to
# start first): it says why it cannot run on standard error, in errors.log and in speech, and ends
# with status 0 within seconds instead of waiting for keys that cannot come.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"

game_folder menu_select.opus menu_move.opus
house_offline

# cannot_run LOGGED WHY ENV...: the game started with ENV ends by itself, saying WHY.
cannot_run() {
  local logged=$1 why="Gloam Manor cannot run: $2" st
  shift 2
  echo "--- $*"
  rm -f errors.log
  forget_spoken
  start_program env "$@" "$GLOAM_MANOR"
  st=$(wait_exit 15) || fail "the game did not end by itself"
  assert_eq 0 "$st" "exit status"
  grep -Fxq -- "$why" "$PROGRAM_ERR" || fail "standard error lacks [$why]: $(cat "$PROGRAM_ERR")"
  echo "ok: standard error says why"
  log_has "$logged"
  log_has "$why"
  wait_spoken_line "$why"
  not_spoken_line "Single game play"
}

cannot_run "Could not create display." \
  "there is no graphical display to open its window on (DISPLAY is not set). Start it from a desktop session." \
  DISPLAY=
cannot_run "Could not create display." \
  'its window could not be opened on the display ":99999".' DISPLAY=:99999
cannot_run "Could not install audio subsystem." \
  "the sound system could not be started (is a sound server such as PulseAudio running?), so its window was not opened." \
  PULSE_SERVER=unix:/nonexistent/pulse ALSOFT_DRIVERS=pulse AUDIODEV=/nonexistent
