#!/usr/bin/env bash
# show_message as a minigame uses it: the first line, then the help, lines read one by one with
# wrap-around, Space for the whole message, c and shift+c copying the copy list or the line, u
# copying the line's address, and Enter or Escape closing it. What is spoken spells 3QX out; the
# clipboard gets the text as is.
set -euo pipefail
source "$SRC_DIR/tests/rig/lib.sh"
source "$SRC_DIR/tests/e2e/shell_lib.sh"
: "${TQX_HOST:?}"

rig_scratch
cat >message.lua <<'LUA'
tqx.game_window("Gloam message test", true)
json = require("dkjson")
require("lfs")
http = {request = function() return nil, "offline" end}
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
  rig_spoken_clear
  hold "$1"
  said "$2"
}
shift_c() {
  rig_spoken_clear
  rig_keydown shift
  hold c
  rig_keyup shift
}
help="Use up and down arrows to navigate, or space to read the whole message. "
copy_help="Press the letter c to copy the whole message to the clipboard, or shift+c for the current line. "
enter="Press enter to continue."

echo "--- with a copy list"
rig_spoken_clear
rig_start "$TQX_HOST" message.lua copy
rig_window >/dev/null || rig_fail "no window"
said "$help$copy_help$enter"
said "First line by 3 Q X"
rig_assert_eq "$(printf '%s\n' "First line by 3 Q X" "$help$copy_help$enter")" "$(rig_spoken)" \
  "the first line, then the help"
shift_c
said "First line by 3 Q X coppied to clipboard!"
rig_assert_eq "First line by 3QX" "$(clipboard)" "shift+c copies the line unchanged"
step c "Score coppied to clipboard!"
rig_assert_eq "Score: 42" "$(clipboard)" "c copies the copy list joined"
step Up "Last line"
step Down "First line by 3 Q X"
step Down "Visit http://example.org/a?b=1;c today"
step u "The URL http://example.org/a?b=1;c has been copied to the clipboard."
rig_assert_eq "http://example.org/a?b=1;c" "$(clipboard)" "u copies the address alone"
step space "First line by 3 Q X Visit http://example.org/a?b=1;c today Last line"
step Down "Last line"
step u "No URL on current line. Nothing to copy."
[ ! -e returned ] || rig_fail "the reader closed early"
hold Return
st=$(rig_wait_exit 10) || rig_fail "Enter did not close the reader"
rig_assert_eq 0 "$st" "exit status"
[ -e returned ] || rig_fail "show_message did not return"

echo "--- without a copy list"
rm -f returned
rig_spoken_clear
rig_start "$TQX_HOST" message.lua
rig_window >/dev/null || rig_fail "no window"
said "$help$enter"
said "Only line"
rig_assert_eq "$(printf '%s\n' "Only line" "$help$enter")" "$(rig_spoken)" "the first line, then the help"
step c "Nothing to copy."
shift_c
said "Nothing to copy."
step Down "Second line"
step Down "Only line"
hold Escape
st=$(rig_wait_exit 10) || rig_fail "Escape did not close the reader"
rig_assert_eq 0 "$st" "exit status"
[ -e returned ] || rig_fail "show_message did not return"
grep -q 'ERR' errors.log && rig_fail "errors: $(cat errors.log)"
echo "ok: show_message"
