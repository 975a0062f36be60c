#!/usr/bin/env bash
# The audio menu driven by real keys: what it says, where it moves, what a run returns, its cues.
set -euo pipefail
: "${TQX_HOST:?}" "${SRC_DIR:?}"
source "$SRC_DIR/tests/e2e/lib.sh"
scratch

tone move.wav 0.05 1200
tone select.wav 0.5 880
tone item2.wav 2 660

# menu.lua ITEMS START SPEAK [INTRO]: a menu of the comma-separated items, run once.
cat >menu.lua <<'LUA'
local a = tqx.arg -- [1] the host, [2] this script, then the test's arguments
local items, start, speak, intro = a[3], tonumber(a[4]), a[5] == "true", a[6] or ""
tqx.game_window("Menu test", true)
local texts = {}
for t in items:gmatch("[^,]+") do texts[#texts + 1] = t end
local m = tqx.create_menu(texts, {})
m.wrap, m.allow_escape = false, false
local cue = tqx.sound()
cue:load("move.wav")
m.move = cue
io.open("ready", "w"):close()
local r = m:run_extended("", intro, start, speak)
local f = io.open("result", "w")
f:write(r, " ", m.position, "\n")
f:close()
LUA
start_menu() {
  forget_spoken
  rm -f result ready
  start_program "$TQX_HOST" menu.lua "$@"
  find_window >/dev/null || fail "no window"
}
# menu_waiting: a run that says nothing at its start gives no sign that it is listening, so: the
# script has come to its menu (it writes "ready" just before the run) and its main thread has been
# asleep at two looks in a row since, which in a run is waiting for a key.
menu_waiting() {
  local pid deadline asleep=0 stat
  pid=$(program_pid) || fail "the menu script is not running"
  deadline=$(deadline_in 10)
  while ((asleep < 2)); do
    before "$deadline" || fail "the menu was not waiting for a key within 10 s"
    sleep 0.02
    stat=$(cat "/proc/$pid/stat" 2>/dev/null) || fail "the menu script ended before its menu ran"
    stat=${stat##*) }
    if [[ -e ready && ${stat%% *} == S ]]; then asleep=$((asleep + 1)); else asleep=0; fi
  done
}
# window_showing FILE R G B N: take shots of the window into FILE until N or more of its pixels are
# that colour (what the menu draws reaches the screen a moment after it is drawn).
window_showing() {
  local deadline n
  deadline=$(deadline_in 10)
  while :; do
    window_shot "$1"
    read -r n _ < <(colour_rows "$1" "$2" "$3" "$4")
    ((n >= $5)) && return 0
    before "$deadline" || fail "fewer than $5 pixels of $2,$3,$4 in the window within 10 s (got $n)"
    sleep 0.05
  done
}

echo "# intro, first item, wrap both ways, Home and End at the ends, Escape"
start_menu Alpha,Bravo,Charlie 1 true "Pick one"
wait_spoken_line Alpha
tap Up
wait_spoken_line Charlie
tap Down
wait_spoken_count 4 # Alpha again
tap Home End
wait_spoken_count 6 # Alpha again for Home on it, then Charlie
tap End Escape
expect_exit 0
assert_eq "0 3" "$(cat result)" "Escape returns 0 and keeps the position"
expect_spoken_lines "intro, item 1, each move's item, Home on 1 and End on the last say it again" \
  "Pick one" Alpha Charlie Alpha Alpha Charlie Charlie

echo "# run-style start (item 1, not announced), I and K move, Q leaves"
start_menu Alpha,Bravo,Charlie 0 false
menu_waiting
tap k
wait_spoken_line Bravo
tap i
wait_spoken_match '^Alpha$' 5
tap k
wait_spoken_count 3
tap q
expect_exit 0
assert_eq "0 2" "$(cat result)" "Q returns 0 and keeps the position"
expect_spoken_lines "nothing said at the start, then each move" Bravo Alpha Bravo

echo "# a start position beyond the items starts on item 1; a one-item menu announces again"
start_menu Alpha,Bravo,Charlie 7 true
wait_spoken_line Alpha
tap Escape
expect_exit 0
assert_eq "0 1" "$(cat result)" "start position 7 of 3 is item 1"
start_menu Only 1 true
wait_spoken_line Only
tap Down
wait_spoken_count 2
tap Up
wait_spoken_count 3
tap Return
expect_exit 0
assert_eq "1 1" "$(cat result)" "one-item menu chooses item 1"
expect_spoken_lines "a one-item menu says its item again on each move" Only Only Only

echo "# a held arrow moves once"
start_menu Alpha,Bravo,Charlie,Delta 1 true
wait_spoken_line Alpha
hold Down 1
wait_spoken_line Bravo
# A grace period: a second move from the held key, were there one, would be heard by now.
sleep 0.3
tap Escape
expect_exit 0
assert_eq "0 2" "$(cat result)" "one second of Down moved one item"
expect_spoken_lines "a held key speaks one item" Alpha Bravo

echo "# Enter returns after the select cue has played to its end"
cat >choose.lua <<'LUA'
tqx.game_window("Menu test", true)
local m = tqx.create_menu({"Alpha", "Bravo", "Charlie"}, {"", "item2.wav"})
local sel, mv = tqx.sound(), tqx.sound()
sel:load("select.wav")
mv:load("move.wav")
m.select, m.move = sel, mv
local r = m:run_extended("", "", 1, true)
local f = io.open("result", "w")
f:write(r, " ", m.position, "\n")
f:close()
LUA
rm -f result
start_script choose.lua
wait_spoken_line Alpha
record_start moves.wav
tap Down
wait_spoken_line Bravo
sleep 0.4 # more of item 2's sound, to measure
record_stop
record_start select.rec.wav
sent=$(date +%s%N)
tap Return
deadline=$(deadline_in 10)
until [[ -s result ]]; do
  before "$deadline" || fail "no result within 10 s of Enter"
  sleep 0.01
done
returned=$(date +%s%N)
record_stop
expect_exit 0
assert_eq "2 2" "$(cat result)" "Enter returns the position"
assert_between 450 5000 $(((returned - sent) / 1000000)) "ms from Enter to the result (cue 500 ms)"
assert_between 640 680 "$(sound_freq moves.wav)" "Hz heard after moving onto item 2 (its sound)"
sox moves.wav move_band.wav sinc 1150-1250
assert_between -30 0 "$(sound_peak move_band.wav)" "dB peak of the 1200 Hz move cue"
# The 0.5 s select cue (880 Hz) is heard whole; item 2's 660 Hz sound stops with the choice.
sox select.rec.wav cue_band.wav sinc 800-960
trim_silence cue_band.wav cue_only.wav
# (A busy machine's underruns add gaps to what is heard, never take any away: played twice
# would be a second or more.)
assert_between 0.4 0.9 "$(sound_duration cue_only.wav)" "seconds of the select cue heard"

echo "# more sounds than texts; an item without text is silent, its sound plays"
cat >sounds.lua <<'LUA'
tqx.game_window("Menu test", true)
local m = tqx.create_menu({"One", "Two", "Three"}, {"", "", "", "", "item2.wav"})
local f = io.open("result", "w")
f:write(m.items, " ")
f:flush()
local r = m:run_extended("", "", 1, true)
f:write(r, "\n")
f:close()
LUA
rm -f result
start_script sounds.lua
wait_spoken_line One
record_start last.wav
tap End
sleep 0.5 # item 5 says nothing: half a second of its sound, to measure
record_stop
tap Up Up
wait_spoken_line Three
tap Return
expect_exit 0
assert_eq "5 3" "$(cat result)" "five items; the third chosen"
expect_spoken_lines "items 4 and 5 have no text" One Three
assert_between 640 680 "$(sound_freq last.wav)" "Hz heard on item 5 (its sound)"

echo "# an empty menu: the intro is said, moves do nothing, Enter leaves with 0"
cat >empty.lua <<'LUA'
tqx.game_window("Menu test", true)
local m = tqx.create_menu({}, {})
local r = m:run_extended("", "Nothing here", 1, true)
local f = io.open("result", "w")
f:write(m.items, " ", r, " ", m.position, "\n")
f:close()
LUA
rm -f result
start_script empty.lua
wait_spoken_line "Nothing here"
tap Down Up End Return
expect_exit 0
assert_eq "0 0 0" "$(cat result)" "no items, result 0, position 0"
expect_spoken_lines "only the intro" "Nothing here"

echo "# a starting item or intro sound that cannot be loaded fails the run before any speech"
cat >fail.lua <<'LUA'
tqx.game_window("Menu test", true)
local m = tqx.create_menu({"Alpha"}, {"missing.wav"})
local a = m:run_extended("", "intro", 1, true)
local b = tqx.create_menu({"Alpha"}, {}):run_extended("missing.wav", "intro", 1, true)
local f = io.open("result", "w")
f:write(a, " ", b, "\n")
f:close()
LUA
rm -f result
forget_spoken
start_program "$TQX_HOST" fail.lua
expect_exit 0
assert_eq "-1 -1" "$(cat result)" "both runs fail"
sleep 0.3 # a grace period for any speech still on its way
expect_spoken_lines "nothing said" ""

echo "# drawing: with a TTF font and the window, the items are drawn, the highlight follows"
cat >draw.lua <<'LUA'
tqx.game_window("Menu test", true)
local m = tqx.create_menu({"Alpha", "Bravo", "Charlie"}, {})
local f = io.open("result", "w")
f:write(tostring(m:set_font("", 20)), " ", tostring(m:set_font("missing.ttf", 20)), " ",
  tostring(m:set_font(arg_font, 20)), " ")
f:flush()
m:set_display()
f:write(m:run_extended("", "Pick one", 1, true), "\n")
f:close()
LUA
sed -i "1i arg_font = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'" draw.lua
rm -f result
start_script draw.lua
wait_spoken_line Alpha
window_showing start.raw 128 128 128 200
tap Down
wait_spoken_line Bravo
window_showing bravo.raw 255 255 0 50
tap Return
expect_exit 0
assert_eq "false false true 2" "$(cat result)" "set_font results and the choice"
read -r n lo hi < <(colour_rows start.raw 128 128 128)
assert_between 200 100000 "$n" "grey text pixels at the start"
assert_between 20 45 "$lo" "first grey row (the intro, one 20-pixel line down)"
assert_between 80 100 "$hi" "last grey row (item 3, four lines down)"
assert_eq "0 - -" "$(colour_rows start.raw 255 255 0)" "nothing highlighted before a move"
read -r n lo hi < <(colour_rows bravo.raw 255 255 0)
assert_between 50 100000 "$n" "yellow pixels after moving to Bravo"
assert_between 60 80 "$lo" "yellow starts on item 2's line"
assert_between 60 80 "$hi" "yellow ends on item 2's line"

echo "# without a font nothing is drawn"
cat >nofont.lua <<'LUA'
tqx.game_window("Menu test", true)
local m = tqx.create_menu({"Alpha", "Bravo"}, {})
m:set_display()
m:run_extended("", "Pick one", 1, true)
LUA
start_script nofont.lua
wait_spoken_line Alpha
tap Down
wait_spoken_line Bravo
sleep 0.3 # a grace period: text drawn after the move would show by now
window_shot nofont.raw
tap Escape
expect_exit 0
assert_eq "0 - -" "$(colour_rows nofont.raw 128 128 128)" "no grey text without a font"
assert_eq "0 - -" "$(colour_rows nofont.raw 255 255 0)" "no yellow text without a font"
echo "all dynamic menu checks passed"
