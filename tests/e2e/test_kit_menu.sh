#!/usr/bin/env bash
# The kit's menu, as a game shows it: the shell's cues, its items, and a learn-sounds item whose
# list comes in name order whatever the folder's order, each sound played when chosen, and back
# to the game's menu on the same item.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"

game_folder
house_offline
# The game's sounds, made in an order that is not the names' order.
mkdir -p sounds/kit_menu_game
for name in zebra-moth ant night-music big-owl tick-; do
  cp "$GAME_DIR/sounds/minigame_template/knock.opus" "sounds/kit_menu_game/$name.opus"
done
cat >extras/kit_menu_game <<'LUA'
local kit = require("kit.minigame")
function run_game_kit_menu_game()
  kit.start()
  return kit.menu("Choose a level.", {"Easy", "Hard"}, "kit_menu_game")
end
LUA

GLOAM_MANOR_GAME_DIR=$SCRATCH start_program bash "$SRC_DIR/tools/run_minigame.sh" kit_menu_game
find_window >/dev/null || fail "no window"
wait_spoken_line "Choose a level." 20
wait_spoken_line "Easy"
forget_spoken
tap Down
wait_spoken_line "Hard"
tap Down
wait_spoken_line "learn sounds"
forget_spoken
tap Return
wait_spoken_line "ant"
for name in "big owl" "zebra moth" "back"; do
  forget_spoken
  tap Down
  wait_spoken_line "$name"
done
not_spoken_line "night music"
not_spoken_line "tick"
echo "--- a sound of the list plays when chosen"
tap Up
wait_spoken_line "zebra moth"
forget_spoken
tap Return
wait_heard 5 || fail "the chosen sound was not heard"
wait_spoken_line "zebra moth" 5
echo "--- back returns to the game's menu, on its learn-sounds item"
forget_spoken
tap Down Return
wait_spoken_line "Choose a level." 10
wait_spoken_line "learn sounds"
forget_spoken
tap Up
wait_spoken_line "Hard"
tap Return
st=$(wait_exit 20) || fail "the game did not return"
assert_eq 0 "$st" "exit status"
assert_eq "run_game_kit_menu_game returned 2" "$(cat "$PROGRAM_OUT")" "the chosen item"
no_errors

echo "--- the Enter that chose an item does not also start the round the game introduces next"
cat >extras/kit_menu_round <<'LUA'
local kit = require("kit.minigame")
function run_game_kit_menu_round()
  kit.start()
  if kit.menu("Choose a level.", {"Easy"}) ~= 1 then return nil end
  if not kit.introduce("Catch the moths.") then return "left" end
  kit.say("The round begins.")
  kit.heard()
  return "started"
end
LUA
GLOAM_MANOR_GAME_DIR=$SCRATCH start_program bash "$SRC_DIR/tools/run_minigame.sh" kit_menu_round
find_window >/dev/null || fail "no window"
wait_spoken_line "Easy" 20
forget_spoken
tap Return
wait_spoken_line "Catch the moths. Press enter to start." 10
# Long enough for a stray Enter to have started the round.
sleep 0.5
not_spoken_line "The round begins."
tap Return
wait_spoken_line "The round begins." 10
st=$(wait_exit 20) || fail "the game did not return"
assert_eq 0 "$st" "exit status"
assert_eq "run_game_kit_menu_round returned started" "$(cat "$PROGRAM_OUT")" "a second Enter starts it"
