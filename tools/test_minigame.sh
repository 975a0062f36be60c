#!/usr/bin/env bash
# Plays one minigame headless, driven by a test script, and says whether the script held:
#
#   tools/test_minigame.sh GAME SCRIPT
#
# The game runs through tools/run_minigame.sh (so from this source tree's extras/) in a scratch
# game folder holding the built sounds, beside a private display, sound server and speech
# service of its own: nothing is heard, nothing is spoken aloud, the desktop is left alone.
# SCRIPT is a bash file using the verbs below (docs/minigames.md, "Testing a game"):
#
#   start                     start the game; waits for its window
#   tap KEY...                press and release keys one after another (Return, Escape, Left, F1, a)
#   hold KEY SECONDS          keep a key down for that long
#   wait_spoken TEXT [S]      wait (default 10 s) until exactly TEXT was spoken
#   wait_spoken_start TEXT [S] wait until something starting with TEXT was spoken
#   spoken                    print everything spoken so far, one message a line
#   forget_spoken             start the record of speech afresh
#   wait_trace TEXT [S]       wait until the game's kit.trace wrote the line TEXT
#   wait_trace_match ERE [S]  wait for a trace line matching the regular expression; prints it
#   game_log                  print the game's "errors.log"
#   log_has TEXT, log_lacks TEXT   check errors.log
#   wait_result TEXT [S]      wait for the game to return and check what it returned
#                             ("nil", "true", "false", "7, and more")
#   fail MESSAGE              end the test as failed
#
# Exit status 0 when the script ran to its end, 1 at the first failure (the reason, what was
# spoken and the log are shown). Build once first: the game folder is out/game.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
if [[ $# -ne 2 ]]; then
  echo "usage: $(basename "$0") GAME SCRIPT" >&2
  exit 2
fi
[[ -f $2 ]] || { echo "$(basename "$0"): no test script $2" >&2; exit 2; }
export SRC_DIR=${SRC_DIR:-$src}
export GAME_DIR=${GAME_DIR:-$src/out/game}
export TQX_HOST=${TQX_HOST:-$GAME_DIR/tqx-host}
export GLOAM_MANOR=${GLOAM_MANOR:-$GAME_DIR/gloam-manor}
[[ -x $TQX_HOST ]] || { echo "$(basename "$0"): no build in $GAME_DIR: build first" >&2; exit 2; }

# Inside the services already (the project's own test suite), or start them for this run.
if [[ -z ${RIG_DIR:-} || -z ${RIG_SPOKEN:-} ]]; then
  exec bash "$src/tests/rig/with-services.sh" bash "$0" "$1" "$(realpath "$2")"
fi

MINIGAME=$1
# A path is taken from where the command was given; the game runs from a scratch folder.
if [[ $MINIGAME == */* && -f $MINIGAME ]]; then MINIGAME=$(realpath "$MINIGAME"); fi
test_script=$(realpath "$2")
# shellcheck source=../tests/e2e/lib.sh
source "$src/tests/e2e/lib.sh"

# A failure shows, besides its reason, what was spoken and what the game logged.
fail() {
  printf 'FAIL: %s\n' "$*" >&2
  printf 'spoken so far:\n' >&2
  sed 's/^/  | /' "$RIG_SPOKEN" >&2
  if [[ -s ${SCRATCH:-.}/errors.log ]]; then
    printf 'errors.log:\n' >&2
    sed 's/^/  | /' "$SCRATCH/errors.log" >&2
  fi
  exit 1
}

game_folder
export GLOAM_MANOR_TRACE=$SCRATCH/trace.txt
: >"$GLOAM_MANOR_TRACE"
# The house server is never asked (the runner does not), but a stray request must not leave.
house_offline

# A game given by its path, in an author's own folder (extras/NAME beside sounds/<id>/), plays
# with those sounds.
if [[ $MINIGAME == */* ]]; then
  own_id=${MINIGAME##*/}
  own_id=${own_id// /_}
  own_sounds=$(cd "$(dirname "$MINIGAME")" && pwd)/../sounds/$own_id
  if [[ -d $own_sounds ]]; then
    rm -rf "sounds/$own_id"
    ln -s "$own_sounds" "sounds/$own_id"
  fi
fi

start() {
  GLOAM_MANOR_GAME_DIR=$SCRATCH start_program bash "$src/tools/run_minigame.sh" "$MINIGAME"
  find_window >/dev/null || fail "the game $MINIGAME opened no window"
}
wait_spoken() { wait_spoken_line "$@"; }
wait_spoken_start() { wait_spoken_prefix "$@"; }
game_log() { cat errors.log 2>/dev/null || true; }

# wait_trace_match ERE [SECONDS]: a trace line matching ERE; prints the last such line.
wait_trace_match() {
  local deadline line
  deadline=$(deadline_in "${2:-10}")
  while before "$deadline"; do
    line=$(grep -E -- "$1" "$GLOAM_MANOR_TRACE" | tail -n 1 || true)
    if [[ -n $line ]]; then
      printf '%s\n' "$line"
      return 0
    fi
    _nap 0.02
  done
  fail "no trace line matched [$1]; the trace: $(cat "$GLOAM_MANOR_TRACE")"
}
wait_trace() {
  local re
  re=$(printf '%s' "$1" | sed 's/[][\.*^$(){}?+|/]/\\&/g')
  wait_trace_match "^$re\$" "${2:-10}" >/dev/null
  echo "ok: traced: $1"
}

# wait_result TEXT [SECONDS]: the game returned TEXT and the runner ended cleanly.
wait_result() {
  local st
  st=$(wait_exit "${2:-20}") || fail "the game did not return"
  [[ $st == 0 ]] || fail "the game ended with status $st: $(cat "$PROGRAM_ERR")"
  local got
  got=$(sed -n 's/^run_game_[^ ]* returned //p' "$PROGRAM_OUT" | sed 's/ (lost)$//')
  assert_eq "$1" "$got" "what run_game_$MINIGAME returned"
}

# shellcheck disable=SC1090
source "$test_script"
echo "ok: $(basename "$test_script") held for $MINIGAME"
