#!/usr/bin/env bash
# show_message as a minigame uses it: the first line, then the help, lines read one by one with
# wrap-around, Space for the whole message, c and shift+c copying the copy list or the line, u
# copying the line's address, and Enter or Escape closing it. What is spoken spells 3QX out; the
# clipboard gets the text as is.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"
: "${TQX_HOST:?}"

scratch
cat >message.lua <<'LUA'
tqx.game_window("Gloam message test", true)
json = require("dkjson")
require("lfs")
package.loaded.house_download = {get = function() return nil, "offline" end}
require("globals")
sr = tqx.screen_reader()
kb = tqx.keyboard()
if tqx.arg[3] == "copy" then
  show_message({"First line by 3QX", "Visit http://example.org/a?b=1;c today", "Last line"},
    {"Score:", "42"})
else
  show_message({"Only line", "Second line"})
end
local f = io.open("returned", "w")
f:close()
LUA

clipboard() { timeout 5 xclip -o -selection clipboard; }
step() { # step KEY EXPECTED: press KEY like a person and hear EXPECTED
  forget_spoken
  tap "$1"
  wait_spoken_line "$2"
}
shift_c() {
  forget_spoken
  hold shift
  tap c
  release shift
}
help="Use up and down arrows to navigate, or space to read the whole message. "
copy_help="Press the letter c to copy the whole message to the clipboard, or shift+c for the current line. "
enter="Press enter to continue."

echo "--- with a copy list"
forget_spoken
start_program "$TQX_HOST" message.lua copy
find_window >/dev/null || fail "no window"
wait_spoken_line "$help$copy_help$enter"
wait_spoken_line "First line by 3 Q X"
assert_eq "$(printf '%s\n' "First line by 3 Q X" "$help$copy_help$enter")" "$(spoken)" \
  "the first line, then the help"
shift_c
wait_spoken_line "First line by 3 Q X coppied to clipboard!"
assert_eq "First line by 3QX" "$(clipboard)" "shift+c copies the line unchanged"
step c "Score coppied to clipboard!"
assert_eq "Score: 42" "$(clipboard)" "c copies the copy list joined"
step Up "Last line"
step Down "First line by 3 Q X"
step Down "Visit http://example.org/a?b=1;c today"
step u "The URL http://example.org/a?b=1;c has been copied to the clipboard."
assert_eq "http://example.org/a?b=1;c" "$(clipboard)" "u copies the address alone"
step space "First line by 3 Q X Visit http://example.org/a?b=1;c today Last line"
step Down "Last line"
step u "No URL on current line. Nothing to copy."
[ ! -e returned ] || fail "the reader closed early"
tap Return
st=$(wait_exit 10) || fail "Enter did not close the reader"
assert_eq 0 "$st" "exit status"
[ -e returned ] || fail "show_message did not return"

echo "--- without a copy list"
rm -f returned
forget_spoken
start_program "$TQX_HOST" message.lua
find_window >/dev/null || fail "no window"
wait_spoken_line "$help$enter"
wait_spoken_line "Only line"
assert_eq "$(printf '%s\n' "Only line" "$help$enter")" "$(spoken)" "the first line, then the help"
step c "Nothing to copy."
shift_c
wait_spoken_line "Nothing to copy."
step Down "Second line"
step Down "Only line"
tap Escape
st=$(wait_exit 10) || fail "Escape did not close the reader"
assert_eq 0 "$st" "exit status"
[ -e returned ] || fail "show_message did not return"
grep -q 'ERR' errors.log && fail "errors: $(cat errors.log)"
echo "ok: show_message"
