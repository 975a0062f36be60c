#!/usr/bin/env bash
# The generic main menu: its items with and without the text files, its results and sub-screens.
set -euo pipefail
: "${TQX_HOST:?}" "${SRC_DIR:?}"
source "$SRC_DIR/tests/e2e/lib.sh"
scratch
fake_xdg_open

# The text files are looked for beside the program: a copy of the host in a folder of the test's.
mkdir res sounds
cp "$TQX_HOST" res/tqx-host
host=$SCRATCH/res/tqx-host
tone music.wav 1 220
tone select.wav 0.2 880
tone move.wav 0.05 1200
tone sounds/creak.wav 0.3 600

# generic.lua EXTRAS MUSIC LEARN: one call; writes its result and the seconds from the last key.
cat >generic.lua <<'LUA'
local a = tqx.arg
local extras = {}
for t in (a[3] or ""):gmatch("[^,]+") do extras[#extras + 1] = t end
tqx.game_window("Generic test", true)
local r = tqx.generic_menu(extras, a[4] or "", a[5] == "true", "select.wav", "move.wav")
local f = io.open("result", "w")
f:write(r, "\n")
f:close()
LUA
intro="Use your arrow keys to navigate the menu, and enter to select."
support="Support 3QX Games on 3qx patron and gain exclusive rewards!"

start_generic() {
  forget_spoken
  rm -f result
  start_program "$host" generic.lua "$@"
  find_window >/dev/null || fail "no window"
}
# result_after_ms: milliseconds from now until the result file appears (within 10 s).
result_after_ms() {
  local t0 t1 deadline
  t0=$(date +%s%N)
  deadline=$(deadline_in 10)
  until [[ -s result ]]; do
    before "$deadline" || fail "no result within 10 s"
    sleep 0.01
  done
  t1=$(date +%s%N)
  echo $(((t1 - t0) / 1000000))
}

echo "# no manual.txt, no credits.txt, no learn item: the first extra item returns its text"
start_generic Options,Scores "" false
wait_spoken_line "Play game"
for item in Options Scores "$support" "Exit game" "Play game" Options; do
  tap Down
  wait_spoken_line "$item"
done
tap Return
expect_exit 0
assert_eq Options "$(cat result)" "an extra item returns its text"
expect_spoken_lines "the items in order" "$intro" "Play game" Options Scores "$support" "Exit game" \
  "Play game" Options

echo "# with both files and the learn item: instructions, learn sounds, supporter, credits, exit"
printf 'Run from the ghosts.\n' >res/manual.txt
printf 'Made by ghosts.\n' >res/credits.txt
start_generic Options music.wav true
wait_spoken_line "Play game"
record_start music.rec.wav
sleep 0.5 # half a second of the music, to measure
record_stop
assert_between 210 230 "$(sound_freq music.rec.wav)" "Hz of the music playing under the menu"
for item in "View instructions" "Learn game sounds." Options "view credits" "$support" \
  "Exit game"; do
  tap Down
  wait_spoken_line "$item"
done
forget_spoken
tap Home Down
wait_spoken_line "View instructions"
forget_spoken
tap Return
wait_spoken_line "Run from the ghosts."
tap Return
wait_spoken_match "^Play game$" 10 || fail "menu not back after the instructions"
expect_spoken_lines "position 2 opens the instructions, then the menu again from the top" \
  "Use your arrow keys to review the instructions, and enter to return to the main menu." \
  "Run from the ghosts." "" "$intro" "Play game"

tap Down Down
wait_spoken_line "Learn game sounds."
forget_spoken
tap Return
wait_spoken_line creak 15
tap Escape
wait_spoken_match "^Play game$" 10 || fail "menu not back after learning sounds"
expect_spoken_lines "position 3 opens the learn-sounds menu of sounds/" \
  "Use your arrow keys to navigate the menu, and enter to play the sound. Pressing space while the sound is playing will stop it." \
  creak "$intro" "Play game"
record_start music.again.wav
sleep 0.5 # half a second of the music, to measure
record_stop
assert_between 210 230 "$(sound_freq music.again.wav)" "Hz of the music, playing again"

tap End Up
wait_spoken_line "$support"
forget_spoken
tap Return
wait_spoken_match "^Play game$" 10 || fail "menu not back after the supporter page"
assert_eq "https://support.3qx.example/gloam-manor" "$(cat xdg-open.args)" "the supporter page opened"
expect_spoken_lines "the menu again from the top" "$intro" "Play game"

tap End Up Up
wait_spoken_line "view credits"
forget_spoken
tap Return
wait_spoken_line "Made by ghosts."
tap Escape
wait_spoken_match "^Play game$" 10 || fail "menu not back after the credits"
expect_spoken_lines "n-2 opens the credits" \
  "Use your arrow keys to review the credits, and enter to return to the main menu." \
  "Made by ghosts." "" "$intro" "Play game"

tap End
wait_spoken_line "Exit game"
tap Return
assert_between 2400 6000 "$(result_after_ms)" "ms to return: the music fades for 2.5 s"
expect_exit 0
assert_eq exit "$(cat result)" "Exit game returns exit"

echo "# without manual.txt the learn item is position 2; Play returns at once without music"
rm res/manual.txt
start_generic "" "" true
wait_spoken_line "Play game"
tap Down
wait_spoken_line "Learn game sounds."
tap Up
wait_spoken_match "^Play game$" 5
tap Return
assert_between 0 2000 "$(result_after_ms)" "ms to return play without music"
expect_exit 0
assert_eq play "$(cat result)" "Play game returns play"

echo "# Escape returns escape after the 2.5 s fade, also without music"
start_generic "" "" false
wait_spoken_line "Play game"
tap Escape
assert_between 2400 6000 "$(result_after_ms)" "ms to return escape"
expect_exit 0
assert_eq escape "$(cat result)" "Escape returns escape"
echo "# the supporter page cannot be opened: the player hears where it is, and the menu comes back"
printf '#!/bin/sh\nexit 3\n' >"$SCRATCH/bin/xdg-open"
printf 'nothing yet' | xclip -selection clipboard
start_generic "" "" false
wait_spoken_line "Play game"
tap End Up
wait_spoken_line "$support"
forget_spoken
tap Return
wait_spoken_line "The supporter page could not be opened. Its address is https://support.3qx.example/gloam-manor . The address is on the clipboard."
assert_eq "https://support.3qx.example/gloam-manor" "$(timeout 5 xclip -o -selection clipboard)" \
  "the address on the clipboard"
tap Return
wait_spoken_match "^Play game$" 10
tap End
wait_spoken_line "Exit game"
tap Return
expect_exit 0
assert_eq exit "$(cat result)" "Exit game returns exit"
fake_xdg_open
echo "all generic menu checks passed"
