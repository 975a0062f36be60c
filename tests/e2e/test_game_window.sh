#!/usr/bin/env bash
# tqx.game_window and teardown under a real X server and sound server, and without each of them.
set -euo pipefail
: "${TQX_HOST:?}" "${DISPLAY:?needs the test services (tests/rig/with-services.sh)}"

work=$(mktemp -d "${TMPDIR:-/tmp}/gloam-window.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
check() { # check WHAT EXPECTED ACTUAL
  if [ "$2" == "$3" ]; then echo "ok: $1"; else
    echo "FAIL: $1"; echo "  expected: $(printf %q "$2")"; echo "  actual:   $(printf %q "$3")"
    failures=$((failures + 1)); fi
}
# run_host NAME ENV... -- runs script NAME.lua with the given environment; prints exit status.
run_host() {
  local name=$1; shift
  local envs=()
  while [ "$1" != "--" ]; do envs+=("$1"); shift; done
  rm -f errors.log
  env "${envs[@]}" timeout --kill-after=5 30 "$TQX_HOST" "$name.lua" >"$name.out" 2>"$name.err" \
    && echo 0 || echo $?
}

cat > window.lua <<'LUA'
local ok = tqx.game_window("Gloam window test", true)
local f = io.open("window.result", "w")
f:write(tostring(ok), "\n")
os.execute("timeout 5 xdotool search --sync --name 'Gloam window test' | head -1 > window.id")
f:write(tostring(tqx.copy_to_clipboard("clip: spaces, 'quotes' & 100%")), "\n")
os.execute("timeout 5 xclip -o -selection clipboard > clip.txt")
-- A second call with a window keeps the first one and still reports success.
f:write(tostring(tqx.game_window("Gloam window test", true)), "\n")
f:close()
LUA
check "window run exits 0" 0 "$(run_host window --)"
check "game_window true, clipboard true, second call true" "$(printf 'true\ntrue\ntrue')" \
  "$(cat window.result)"
[ -s window.id ] && check "the window exists on the display" yes yes ||
  check "the window exists on the display" yes no
check "xclip reads back the clipboard" "clip: spaces, 'quotes' & 100%" "$(cat clip.txt)"
check "nothing logged" "" "$(cat errors.log)"

cat > nowindow.lua <<'LUA'
local f = io.open("nowindow.result", "w")
f:write(tostring(tqx.game_window("Gloam hidden", false)), " ")
os.execute("xdotool search --name 'Gloam hidden' > hidden.id")
f:write(tostring(tqx.copy_to_clipboard("x")), "\n")
f:close()
LUA
check "show_window false exits 0" 0 "$(run_host nowindow --)"
check "show_window false: true, and no window for the clipboard" "true false" \
  "$(cat nowindow.result)"
check "show_window false creates no window" "" "$(cat hidden.id)"

cat > nodisplay.lua <<'LUA'
local f = io.open("nodisplay.result", "w")
f:write(tostring(tqx.game_window("Gloam", true)), " ", tostring(tqx.copy_to_clipboard("x")), "\n")
f:close()
LUA
check "no display exits 0" 0 "$(run_host nodisplay DISPLAY= --)"
check "no display: false, clipboard false" "false false" "$(cat nodisplay.result)"
check "no display: the log says so" "Could not create display." "$(cat errors.log)"

# Without a display the window is refused before audio is started, so audio is still there for a
# script that goes on without a window; teardown after that must not crash either.
sox -n -r 44100 -c 1 tone.wav synth 0.2 sine 440 2>/dev/null
cat > afterfail.lua <<'LUA'
local f = io.open("afterfail.result", "w")
f:write(tostring(tqx.game_window("Gloam", true)), " ", tostring(tqx.game_window("Gloam", false)))
local s = tqx.sound()
f:write(" ", tostring(s:load("tone.wav")), " ", tostring(s:play()), "\n")
f:close()
LUA
check "audio after a failed window exits 0" 0 "$(run_host afterfail DISPLAY= --)"
check "after a window refused for want of a display: audio starts, the sound plays" \
  "false true true true" "$(cat afterfail.result)"
check "after a failed window: the log" "Could not create display." "$(cat errors.log)"

# No sound server (and no card): Allegro's audio install fails; nothing may abort.
noaudio=(PULSE_SERVER=unix:/nonexistent/pulse ALSOFT_DRIVERS=pulse AUDIODEV=/nonexistent)
cat > noaudio.lua <<'LUA'
local f = io.open("noaudio.result", "w")
f:write(tostring(tqx.game_window("Gloam", true)), " ", tostring(tqx.game_window("Gloam", false)),
  " ", tostring(tqx.copy_to_clipboard("x")), "\n")
f:close()
LUA
check "no audio exits 0" 0 "$(run_host noaudio "${noaudio[@]}" --)"
check "no audio: both calls false, no window" "false false false" "$(cat noaudio.result)"
check "no audio: the log names the audio subsystem, once per call" \
  "$(printf 'Could not install audio subsystem.\nCould not install audio subsystem.')" \
  "$(cat errors.log)"

# Teardown with nothing installed, and after objects the script left behind.
echo 'return' > empty.lua
check "a script that returns at once exits 0" 0 "$(run_host empty --)"
check "and logs nothing" "" "$(cat errors.log)"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
