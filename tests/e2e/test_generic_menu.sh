#!/usr/bin/env bash
# The generic main menu: its items with and without the text files, its results and sub-screens.
set -euo pipefail
: "${TQX_HOST:?}" "${SRC_DIR:?}"
source "$SRC_DIR/tests/rig/lib.sh"
source "$SRC_DIR/tests/e2e/menus_common.sh"
rig_scratch
rig_fake_xdg_open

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
  rig_spoken_clear
  rm -f result
  rig_start "$host" generic.lua "$@"
  rig_window >/dev/null || rig_fail "no window"
}
# result_after_ms: milliseconds from now until the result file appears.
result_after_ms() {
  local t0 t1
  t0=$(date +%s%N)
  until [[ -s result ]]; do sleep 0.01; done
  t1=$(date +%s%N)
  echo $(((t1 - t0) / 1000000))
}

echo "# no manual.txt, no credits.txt, no learn item: the first extra item returns its text"
start_generic Options,Scores "" false
wait_said "Play game"
for item in Options Scores "$support" "Exit game" "Play game" Options; do
  rig_key Down
  wait_said "$item"
done
rig_key Return
finish
rig_assert_eq Options "$(cat result)" "an extra item returns its text"
expect_spoken "the items in order" "$intro" "Play game" Options Scores "$support" "Exit game" \
  "Play game" Options

echo "# with both files and the learn item: instructions, learn sounds, supporter, credits, exit"
printf 'Run from the ghosts.\n' >res/manual.txt
printf 'Made by ghosts.\n' >res/credits.txt
start_generic Options music.wav true
wait_said "Play game"
rig_record_start music.rec.wav
sleep 0.5
rig_record_stop
rig_assert_between 210 230 "$(rig_freq music.rec.wav)" "Hz of the music playing under the menu"
for item in "View instructions" "Learn game sounds." Options "view credits" "$support" \
  "Exit game"; do
  rig_key Down
  wait_said "$item"
done
rig_key Home Down
rig_spoken_clear
rig_key Return
wait_said "Run from the ghosts."
rig_key Return
rig_wait_spoken "^Play game$" 10 || rig_fail "menu not back after the instructions"
expect_spoken "position 2 opens the instructions, then the menu again from the top" \
  "Use your arrow keys to review the instructions, and enter to return to the main menu." \
  "Run from the ghosts." "" "$intro" "Play game"

rig_key Down Down
wait_said "Learn game sounds."
rig_spoken_clear
rig_key Return
wait_said creak 15
rig_key Escape
rig_wait_spoken "^Play game$" 10 || rig_fail "menu not back after learning sounds"
expect_spoken "position 3 opens the learn-sounds menu of sounds/" \
  "Use your arrow keys to navigate the menu, and enter to play the sound. Pressing space while the sound is playing will stop it." \
  creak "$intro" "Play game"
rig_record_start music.again.wav
sleep 0.5
rig_record_stop
rig_assert_between 210 230 "$(rig_freq music.again.wav)" "Hz of the music, playing again"

rig_key End Up
wait_said "$support"
rig_spoken_clear
rig_key Return
rig_wait_spoken "^Play game$" 10 || rig_fail "menu not back after the supporter page"
rig_assert_eq "https://support.3qx.example/gloam-manor" "$(cat xdg-open.args)" "the supporter page opened"
expect_spoken "the menu again from the top" "$intro" "Play game"

rig_key End Up Up
wait_said "view credits"
rig_spoken_clear
rig_key Return
wait_said "Made by ghosts."
rig_key Escape
rig_wait_spoken "^Play game$" 10 || rig_fail "menu not back after the credits"
expect_spoken "n-2 opens the credits" \
  "Use your arrow keys to review the credits, and enter to return to the main menu." \
  "Made by ghosts." "" "$intro" "Play game"

rig_key End
wait_said "Exit game"
rig_key Return
rig_assert_between 2400 6000 "$(result_after_ms)" "ms to return: the music fades for 2.5 s"
finish
rig_assert_eq exit "$(cat result)" "Exit game returns exit"

echo "# without manual.txt the learn item is position 2; Play returns at once without music"
rm res/manual.txt
start_generic "" "" true
wait_said "Play game"
rig_key Down
wait_said "Learn game sounds."
rig_key Up
rig_wait_spoken "^Play game$" 5
rig_key Return
rig_assert_between 0 2000 "$(result_after_ms)" "ms to return play without music"
finish
rig_assert_eq play "$(cat result)" "Play game returns play"

echo "# Escape returns escape after the 2.5 s fade, also without music"
start_generic "" "" false
wait_said "Play game"
rig_key Escape
rig_assert_between 2400 6000 "$(result_after_ms)" "ms to return escape"
finish
rig_assert_eq escape "$(cat result)" "Escape returns escape"
echo "# the supporter page cannot be opened: the player hears where it is, and the menu comes back"
printf '#!/bin/sh\nexit 3\n' >"$SCRATCH/bin/xdg-open"
printf 'nothing yet' | xclip -selection clipboard
start_generic "" "" false
wait_said "Play game"
rig_key End Up
wait_said "$support"
rig_spoken_clear
rig_key Return
wait_said "The supporter page could not be opened. Its address is https://support.3qx.example/gloam-manor . The address is on the clipboard."
rig_assert_eq "https://support.3qx.example/gloam-manor" "$(timeout 5 xclip -o -selection clipboard)" \
  "the address on the clipboard"
rig_key Return
rig_wait_spoken "^Play game$" 10 || rig_fail "menu not back after the notice"
rig_key End
wait_said "Exit game"
rig_key Return
finish
rig_assert_eq exit "$(cat result)" "Exit game returns exit"
rig_fake_xdg_open
echo "all generic menu checks passed"
