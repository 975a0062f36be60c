#!/usr/bin/env bash
# Checks that the rig's services and helpers work: run as tests/rig/with-services.sh tests/rig/selftest.sh
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/rig/lib.sh
source "$here/lib.sh"

section() { printf '\n== %s\n' "$*"; }

section "environment"
for var in RIG_DIR DISPLAY XDG_RUNTIME_DIR PULSE_SERVER PULSE_CLIENTCONFIG SPEECHD_ADDRESS RIG_SPOKEN; do
  [[ -n ${!var:-} ]] || rig_fail "$var is not set"
done
rig_assert_eq 700 "$(stat -c %a "$XDG_RUNTIME_DIR")" "mode of XDG_RUNTIME_DIR"
grep -qx 'autospawn = no' "$PULSE_CLIENTCONFIG" || rig_fail "client.conf does not disable autospawn"
rig_scratch
rig_assert_eq "$SCRATCH" "$PWD" "working folder after rig_scratch"
rig_assert_eq "$SCRATCH/home" "$HOME" "HOME after rig_scratch"
[[ -d $HOME && $SCRATCH == "$RIG_DIR"/* ]] || rig_fail "scratch folder is not inside RIG_DIR"

section "display"
rig_assert_eq "1024 768" "$(xdotool getdisplaygeometry)" "screen size"
if command -v xdpyinfo >/dev/null; then
  depth=$(xdpyinfo | awk '/depth of root window/ { d = $5 } END { print d }')
  rig_assert_eq 24 "$depth" "root window depth"
fi

section "window and keys"
# ffplay's window quits on q, which shows that keys reach a window found by PID.
rig_start ffplay -nostats -loglevel error -an -f lavfi -i testsrc=size=320x240:rate=25
win=$(rig_window)
[[ $win =~ ^[0-9]+$ ]] || rig_fail "rig_window printed [$win]"
rig_assert_eq "$win" "$(xdotool getwindowfocus)" "focused window"
rig_assert_eq "$win" "$(xdotool getmouselocation --shell | sed -n "s/^WINDOW=//p")" "window under the pointer"
rig_key q
status=$(rig_wait_exit 5)
rig_assert_eq 0 "$status" "ffplay's exit status after q"

if command -v xev >/dev/null; then
  # xev prints every key event its own window receives.
  rig_start xev -event keyboard
  rig_window_named '^Event Tester$' >/dev/null
  rig_key Down Return
  rig_keydown shift
  rig_key c
  rig_keyup shift
  rig_type "a;b'c"
  events=$(sed -n 's/^\(Key\(Press\|Release\)\) event.*/\1/p; s/.*keysym 0x[0-9a-f]*, \([^)]*\)).*/\1/p' "$RIG_OUT" \
    | paste -d ' ' - - | sed 's/^KeyPress/+/; s/^KeyRelease/-/' | tr -d ' ' | paste -sd ' ')
  rig_assert_eq "+Down -Down +Return -Return +Shift_L +C -C -Shift_L +a -a +semicolon -semicolon +b -b +apostrophe -apostrophe +c -c" \
    "$events" "key events seen by the window (+ press, - release)"
  kill "$RIG_PID"
  rig_wait_exit 5 >/dev/null
else
  printf 'skip: xev is not installed (package x11-utils): key events not checked one by one\n'
fi

RIG_TIMEOUT=1 rig_start sleep 30
rig_wait_exit 5 >/dev/null
rig_assert_eq 124 "$RIG_STATUS" "status of a program cut short by RIG_TIMEOUT"

rig_start sleep 30
prog=$(rig_program_pid)
if rig_wait_exit 0.3 2>/dev/null; then
  rig_fail "rig_wait_exit succeeded on a program that was still running"
fi
if _rig_alive "$RIG_PID" || _rig_alive "$prog"; then
  rig_fail "rig_wait_exit left the overdue program running"
fi
printf 'ok: rig_wait_exit fails and stops an overdue program\n'

# SIGTERM ignored by the program and its child alike: rig_stop must still end both.
rig_start bash -c 'trap "" TERM; sleep 30; true'
prog=$(rig_program_pid)
sleep 0.2
child=$(_rig_children "$prog")
rig_stop
if _rig_alive "$prog" || _rig_alive "$child"; then
  rig_fail "rig_stop left a program that ignores SIGTERM running"
fi
printf 'ok: rig_stop ends a program that ignores SIGTERM, with its child\n'

rig_start sh -c 'echo out; echo err >&2; exit 3'
rig_wait_exit >/dev/null
rig_assert_eq 3 "$RIG_STATUS" "exit status passed through"
rig_assert_eq out "$(<"$RIG_OUT")" "program's stdout file"
rig_assert_eq err "$(<"$RIG_ERR")" "program's stderr file"

section "sound"
sox -n -r 48000 -c 2 tone440.wav synth 1 sine 440 gain -6
sox -n -r 48000 -c 2 left440.wav synth 1 sine 440 gain -6 remix 1 0
for f in 440 880; do
  sox -n -r 48000 -c 2 "made$f.wav" synth 1 sine "$f" gain -6
  rig_assert_between $((f - 1)) $((f + 1)) "$(rig_freq "made$f.wav")" "rig_freq of a sox tone at $f Hz"
done
rig_assert_between -9.2 -8.8 "$(rig_level tone440.wav)" "rig_level of a sine peaking at -6 dBFS"
rig_assert_between -6.1 -5.9 "$(rig_peak tone440.wav)" "rig_peak of the same sine"
rig_assert_eq -200 "$(rig_level left440.wav 2)" "rig_level of a silent channel"

# A sine peaking at -6 dBFS has an RMS level of -9 dBFS; the path through PulseAudio is unity gain.
rig_record_start centre.wav
paplay tone440.wav
rig_record_stop
rig_trim_silence centre.wav centre-trim.wav
rig_assert_between 0.9 1.1 "$(rig_duration centre-trim.wav)" "length of the recorded tone"
rig_assert_between -10 -8 "$(rig_level centre-trim.wav 1)" "recorded level, left"
rig_assert_between -10 -8 "$(rig_level centre-trim.wav 2)" "recorded level, right"
rig_assert_between 437 443 "$(rig_freq centre-trim.wav)" "recorded frequency"

rig_record_start left.wav
paplay left440.wav
rig_record_stop
rig_trim_silence left.wav left-trim.wav
left_db=$(rig_level left-trim.wav 1)
right_db=$(rig_level left-trim.wav 2)
rig_assert_between -10 -8 "$left_db" "hard-left tone, left level"
rig_assert_between -200 $((${left_db%.*} - 60)) "$right_db" "hard-left tone, right level"

rig_record_start quiet.wav
sleep 0.3
rig_record_stop
rig_assert_eq -200 "$(rig_level quiet.wav)" "level of a recording with nothing playing"
if rig_freq quiet.wav 2>/dev/null; then
  rig_fail "rig_freq found a frequency in silence"
fi
printf 'ok: rig_freq fails on silence\n'

section "speech"
rig_spoken_clear
said1="It's a \"test\"; with  spaces"
said2="Café — naïve, 100% \$HOME \`date\` a\\b"
spd-say -w -- "$said1"
rig_wait_spoken '"test"; with  spaces' 5
spd-say -w -- "$said2"
rig_wait_spoken 'Café' 5
rig_assert_eq "$said1"$'\n'"$said2" "$(rig_spoken)" "speech record"
if rig_wait_spoken 'never said' 0.3 2>/dev/null; then
  rig_fail "rig_wait_spoken matched something never said"
fi
printf 'ok: rig_wait_spoken fails when nothing matches\n'
rig_spoken_clear
rig_assert_eq "" "$(rig_spoken)" "speech record after rig_spoken_clear"

section "xdg-open"
rig_fake_xdg_open
rig_assert_eq "$SCRATCH/bin/xdg-open" "$(command -v xdg-open)" "xdg-open found on PATH"
arg1="https://example.com/a b?q='x\";y"
arg2="second"
xdg-open "$arg1" "$arg2"
rig_assert_eq "$arg1"$'\n'"$arg2" "$(<"$SCRATCH/xdg-open.args")" "arguments recorded by xdg-open"

printf '\nselftest: all checks passed\n'
