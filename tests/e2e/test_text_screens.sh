#!/usr/bin/env bash
# The credits and instructions screens read from the resources directory, and open_url.
set -euo pipefail
: "${TQX_HOST:?}" "${SRC_DIR:?}"
source "$SRC_DIR/tests/e2e/lib.sh"
scratch

# The resources directory is the program's own: a copy of the host in a folder of the test's.
mkdir res
cp "$TQX_HOST" res/tqx-host
host=$SCRATCH/res/tqx-host

cat >screen.lua <<'LUA'
tqx.game_window("Screen test", true)
tqx[tqx.arg[3]]()
local f = io.open("result", "w")
f:write("returned\n")
f:close()
LUA
credits_prompt="Use your arrow keys to review the credits, and enter to return to the main menu."
manual_prompt="Use your arrow keys to review the instructions, and enter to return to the main menu."

echo "# credits.txt: one item per line with its terminator, a blank line, a last line without one"
printf 'Made by ghosts\n\nLast line' >res/credits.txt
forget_spoken
rm -f result
start_program "$host" screen.lua credits
find_window >/dev/null
wait_spoken_line "Made by ghosts"
tap Down
sleep 0.3
tap Down
wait_spoken_line "Last line"
tap Down
wait_spoken_line "Made by ghosts"
tap Return
expect_exit 0
assert_eq returned "$(cat result)" "the screen returns on Enter"
# The record holds a message per line: a spoken terminator shows as an empty line after its text.
expect_spoken_lines "prompt, then the lines as read, terminators included" \
  "$credits_prompt" "Made by ghosts" "" "" "" "Last line" "Made by ghosts" ""

echo "# manual.txt, left with Escape"
printf 'Press space to jump.\n' >res/manual.txt
forget_spoken
rm -f result
start_program "$host" screen.lua instructions
find_window >/dev/null
wait_spoken_line "Press space to jump."
tap Escape
expect_exit 0
expect_spoken_lines "the instructions prompt and the line" "$manual_prompt" "Press space to jump." ""

echo "# an empty file: the prompt alone, Enter returns"
: >res/credits.txt
forget_spoken
rm -f result
start_program "$host" screen.lua credits
find_window >/dev/null
wait_spoken_line "$credits_prompt"
tap Down Return
expect_exit 0
assert_eq returned "$(cat result)" "the empty screen returns"
expect_spoken_lines "only the prompt" "$credits_prompt"

echo "# a missing file: returns at once, nothing said or logged"
rm res/manual.txt
forget_spoken
rm -f result errors.log
start_program "$host" screen.lua instructions
expect_exit 0
assert_eq returned "$(cat result)" "returns without keys"
sleep 0.3
expect_spoken_lines "nothing said" ""
assert_eq "" "$(cat errors.log)" "nothing logged"

echo "# open_url: the address reaches xdg-open whole, as its one argument, with no shell"
fake_xdg_open
url="https://example.org/a b'c;d\"e \$(touch pwned) & \`touch pwned2\` | x"
cat >url.lua <<'LUA'
local f = io.open("result", "w")
f:write(tostring(tqx.open_url(tqx.arg[3])), "\n")
f:close()
LUA
rm -f result
timeout 20 "$TQX_HOST" url.lua "$url"
assert_eq true "$(cat result)" "open_url returns true when the opener succeeds"
assert_eq "$url" "$(cat xdg-open.args)" "the one argument the opener got"
[[ ! -e pwned && ! -e pwned2 ]] || fail "a shell ran part of the address"
echo "ok: nothing in the address was run"

echo "# open_url: a failing opener, and none at all, give false"
printf '#!/bin/sh\nexit 3\n' >"$SCRATCH/bin/xdg-open"
timeout 20 "$TQX_HOST" url.lua "https://example.org/"
assert_eq false "$(cat result)" "opener exit status 3"
rm "$SCRATCH/bin/xdg-open"
timeout 20 env PATH="$SCRATCH/bin" "$TQX_HOST" url.lua "https://example.org/"
assert_eq false "$(cat result)" "no opener on PATH"
echo "all text screen and open_url checks passed"
