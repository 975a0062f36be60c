#!/usr/bin/env bash
# Checks that the rig's services and helpers work: run as tests/rig/with-services.sh tests/rig/selftest.sh
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/e2e/lib.sh
source "$here/../e2e/lib.sh"

section() { printf '\n== %s\n' "$*"; }

section "environment"
for var in RIG_DIR DISPLAY XDG_RUNTIME_DIR PULSE_SERVER PULSE_CLIENTCONFIG SPEECHD_ADDRESS RIG_SPOKEN; do
  [[ -n ${!var:-} ]] || fail "$var is not set"
done
assert_eq 700 "$(stat -c %a "$XDG_RUNTIME_DIR")" "mode of XDG_RUNTIME_DIR"
grep -qx 'autospawn = no' "$PULSE_CLIENTCONFIG" || fail "client.conf does not disable autospawn"
scratch
assert_eq "$SCRATCH" "$PWD" "working folder after scratch"
assert_eq "$SCRATCH/home" "$HOME" "HOME after scratch"
[[ -d $HOME && $SCRATCH == "$RIG_DIR"/* ]] || fail "scratch folder is not inside RIG_DIR"

section "display"
assert_eq "1024 768" "$(xdotool getdisplaygeometry)" "screen size"
if command -v xdpyinfo >/dev/null; then
  depth=$(xdpyinfo | awk '/depth of root window/ { d = $5 } END { print d }')
  assert_eq 24 "$depth" "root window depth"
fi

section "window and keys"
# ffplay's window quits on q, which shows that keys reach a window found by PID.
start_program ffplay -nostats -loglevel error -an -f lavfi -i testsrc=size=320x240:rate=25
win=$(find_window)
[[ $win =~ ^[0-9]+$ ]] || fail "find_window printed [$win]"
assert_eq "$win" "$(xdotool getwindowfocus)" "focused window"
assert_eq "$win" "$(xdotool getmouselocation --shell | sed -n "s/^WINDOW=//p")" "window under the pointer"
tap q
status=$(wait_exit 5)
assert_eq 0 "$status" "ffplay's exit status after q"

if command -v xev >/dev/null; then
  # xev prints every key event its own window receives.
  start_program xev -event keyboard
  find_window_named '^Event Tester$' >/dev/null
  tap Down Return
  hold shift
  tap c
  release shift
  type_text "a;b'c"
  events=$(sed -n 's/^\(Key\(Press\|Release\)\) event.*/\1/p; s/.*keysym 0x[0-9a-f]*, \([^)]*\)).*/\1/p' "$PROGRAM_OUT" \
    | paste -d ' ' - - | sed 's/^KeyPress/+/; s/^KeyRelease/-/' | tr -d ' ' | paste -sd ' ')
  assert_eq "+Down -Down +Return -Return +Shift_L +C -C -Shift_L +a -a +semicolon -semicolon +b -b +apostrophe -apostrophe +c -c" \
    "$events" "key events seen by the window (+ press, - release)"
  kill "$PROGRAM_PID"
  wait_exit 5 >/dev/null
else
  printf 'skip: xev is not installed (package x11-utils): key events not checked one by one\n'
fi

PROGRAM_TIMEOUT=1 start_program sleep 30
wait_exit 5 >/dev/null
assert_eq 124 "$EXIT_STATUS" "status of a program cut short by PROGRAM_TIMEOUT"

start_program sleep 30
prog=$(program_pid)
if wait_exit 0.3 2>/dev/null; then
  fail "wait_exit succeeded on a program that was still running"
fi
if _alive "$PROGRAM_PID" || _alive "$prog"; then
  fail "wait_exit left the overdue program running"
fi
printf 'ok: wait_exit fails and stops an overdue program\n'

# SIGTERM ignored by the program and its child alike: stop_program must still end both.
start_program bash -c 'trap "" TERM; sleep 30; true'
prog=$(program_pid)
deadline=$(deadline_in 5)
until child=$(_children "$prog") && [[ -n $child ]]; do
  before "$deadline" || fail "the program started no child"
  _nap 0.01
done
stop_program
if _alive "$prog" || _alive "$child"; then
  fail "stop_program left a program that ignores SIGTERM running"
fi
printf 'ok: stop_program ends a program that ignores SIGTERM, with its child\n'

# A PID kept after its program ended may belong to someone else by the time it is used: stopping
# by a stored PID leaves alone a process that is not this test's child. Here the stranger stands
# in for another test's process that was given the PID again.
# shellcheck disable=SC2016
setsid --fork sh -c 'echo $$ >stranger.pid; exec sleep 30' </dev/null >/dev/null 2>&1
deadline=$(deadline_in 5)
until [[ -s stranger.pid ]] && read -r stranger <stranger.pid && _alive "$stranger"; do
  before "$deadline" || fail "the stranger did not start"
  _nap 0.01
done
_stop_pid "$stranger"
_alive "$stranger" || fail "_stop_pid signalled a process that is not this shell's child"
start_program sleep 30
old=$PROGRAM_PID
stop_program
PROGRAM_PID=$stranger
stop_program
_alive "$stranger" || fail "stop_program signalled a PID its program no longer holds"
kill "$stranger"
PROGRAM_PID=$old
printf 'ok: a stored PID that is not this test'"'"'s child is left alone\n'

start_program sh -c 'echo out; echo err >&2; exit 3'
wait_exit >/dev/null
assert_eq 3 "$EXIT_STATUS" "exit status passed through"
assert_eq out "$(<"$PROGRAM_OUT")" "program's stdout file"
assert_eq err "$(<"$PROGRAM_ERR")" "program's stderr file"

section "sound"
sox -n -r 48000 -c 2 tone440.wav synth 1 sine 440 gain -6
sox -n -r 48000 -c 2 left440.wav synth 1 sine 440 gain -6 remix 1 0
for f in 440 880; do
  sox -n -r 48000 -c 2 "made$f.wav" synth 1 sine "$f" gain -6
  assert_between $((f - 1)) $((f + 1)) "$(sound_freq "made$f.wav")" "sound_freq of a sox tone at $f Hz"
done
assert_between -9.2 -8.8 "$(sound_level tone440.wav)" "sound_level of a sine peaking at -6 dBFS"
assert_between -6.1 -5.9 "$(sound_peak tone440.wav)" "sound_peak of the same sine"
assert_eq -200 "$(sound_level left440.wav 2)" "sound_level of a silent channel"

# A sine peaking at -6 dBFS has an RMS level of -9 dBFS; the path through PulseAudio is unity gain.
record_start centre.wav
paplay tone440.wav
record_stop
trim_silence centre.wav centre-trim.wav
assert_between 0.9 1.1 "$(sound_duration centre-trim.wav)" "length of the recorded tone"
assert_between -10 -8 "$(sound_level centre-trim.wav 1)" "recorded level, left"
assert_between -10 -8 "$(sound_level centre-trim.wav 2)" "recorded level, right"
assert_between 437 443 "$(sound_freq centre-trim.wav)" "recorded frequency"

record_start left.wav
paplay left440.wav
record_stop
trim_silence left.wav left-trim.wav
left_db=$(sound_level left-trim.wav 1)
right_db=$(sound_level left-trim.wav 2)
assert_between -10 -8 "$left_db" "hard-left tone, left level"
assert_between -200 $((${left_db%.*} - 60)) "$right_db" "hard-left tone, right level"

record_start quiet.wav
sleep 0.3
record_stop
assert_eq -200 "$(sound_level quiet.wav)" "level of a recording with nothing playing"
if sound_freq quiet.wav 2>/dev/null; then
  fail "sound_freq found a frequency in silence"
fi
printf 'ok: sound_freq fails on silence\n'

section "speech"
forget_spoken
said1="It's a \"test\"; with  spaces"
said2="Café — naïve, 100% \$HOME \`date\` a\\b"
spd-say -w -- "$said1"
wait_spoken_match '"test"; with  spaces' 5
spd-say -w -- "$said2"
wait_spoken_match 'Café' 5
assert_eq "$said1"$'\n'"$said2" "$(spoken)" "speech record"
if (wait_spoken_match 'never said' 0.3) >/dev/null 2>&1; then
  fail "wait_spoken_match matched something never said"
fi
printf 'ok: wait_spoken_match fails when nothing matches\n'
forget_spoken
assert_eq "" "$(spoken)" "speech record after forget_spoken"

section "xdg-open"
fake_xdg_open
assert_eq "$SCRATCH/bin/xdg-open" "$(command -v xdg-open)" "xdg-open found on PATH"
arg1="https://example.com/a b?q='x\";y"
arg2="second"
xdg-open "$arg1" "$arg2"
assert_eq "$arg1"$'\n'"$arg2" "$(<"$SCRATCH/xdg-open.args")" "arguments recorded by xdg-open"

printf '\nselftest: all checks passed\n'
