#!/usr/bin/env bash
# The game without a window (no display, a display that cannot be reached, no sound system to
# start first): it names the first missing piece (the display before the sound) on standard error,
# in errors.log and in speech, and ends with status 1 at once instead of waiting for keys that
# cannot come, leaving nothing running: with no speech service it starts none.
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
  assert_eq 1 "$st" "exit status"
  grep -Fxq -- "$why" "$PROGRAM_ERR" || fail "standard error lacks [$why]: $(cat "$PROGRAM_ERR")"
  assert_eq 1 "$(wc -l <"$PROGRAM_ERR")" "lines on standard error"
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
# OpenAL Soft and ALSA print what they tried while the sound is looked for: none of it is shown.
cannot_run "Could not install audio subsystem." \
  "the sound system could not be started (is a sound server such as PulseAudio running?), so its window was not opened." \
  PULSE_SERVER=unix:/nonexistent/pulse ALSOFT_DRIVERS=alsa,oss,pulse AUDIODEV=/nonexistent
cannot_run "Could not create display." \
  "there is no graphical display to open its window on (DISPLAY is not set). Start it from a desktop session." \
  DISPLAY= PULSE_SERVER=unix:/nonexistent/pulse ALSOFT_DRIVERS=pulse AUDIODEV=/nonexistent

echo "--- neither display nor sound nor speech: told on standard error, no speech service started"
rm -f errors.log
start_program env DISPLAY= PULSE_SERVER=unix:/nonexistent/pulse ALSOFT_DRIVERS=pulse \
  SPEECHD_ADDRESS="unix_socket:$SCRATCH/speech.sock" "$GLOAM_MANOR"
st=$(wait_exit 15) || fail "the game did not end by itself"
assert_eq 1 "$st" "exit status"
grep -Fq "Gloam Manor cannot run: there is no graphical display" "$PROGRAM_ERR" ||
  fail "standard error lacks the reason: $(cat "$PROGRAM_ERR")"
[[ ! -e $SCRATCH/speech.sock ]] || fail "a speech service was started at $SCRATCH/speech.sock"
if pgrep -f -- "$SCRATCH/speech.sock" >/dev/null; then fail "a speech service was left running"; fi
echo "ok: nothing was started, nothing is left running"

echo "--- ./run.sh play passes the status on"
# run.sh as it is, in a copy of the tree whose set-up and build steps do nothing, so that only its
# start of the built program is tried.
mkdir -p tree/tools tree/out/game tree/bin
cp "$SRC_DIR/run.sh" tree/
printf '#!/bin/sh\nexit 0\n' >tree/tools/setup.sh
printf '#!/bin/sh\nexit 0\n' >tree/bin/cmake
chmod +x tree/bin/cmake
ln -s "$GLOAM_MANOR" tree/out/game/gloam-manor
st=0
(cd tree/out/game && ln -s "$SCRATCH/sounds" sounds)
PATH="$SCRATCH/tree/bin:$PATH" DISPLAY= timeout 30 bash tree/run.sh play >run_sh.out 2>run_sh.err || st=$?
assert_eq 1 "$st" "status of ./run.sh play when the game cannot run"
grep -Fq "Gloam Manor cannot run: there is no graphical display" run_sh.err ||
  fail "./run.sh play did not say why: $(cat run_sh.err)"
