#!/usr/bin/env bash
# Escape in a game's instructions during linear play and survival, with the speech paced like a
# voice (espeak-ng's default speed) and recorded only when said whole: the run moves on at once,
# the next room's name cutting the instructions off, as the game menu does in single play.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"
source "$SRC_DIR/tests/e2e/slow_speech.sh"

linear_words="Linear play. Press End at any time to end the run."
survival_words="Survival mode. Press End at any time to end the run."
long_part=" These instructions go on for a long time."
instructions="Talker.$long_part$long_part$long_part$long_part$long_part$long_part Press enter to start."

game_folder
house_offline
mkdir -p "$(dirname "$(house_file)")"
cat >"$(house_file)" <<'HOUSE'
[{"name":"hall","sound":"","testing":0,"games":[{"name":"talker","testing":false}]},
 {"name":"attic","sound":"","testing":0,"games":[{"name":"marker","testing":false}]}]
HOUSE
cat >extras/talker <<'GAME'
local kit = require("kit.minigame")
function run_game_talker()
  kit.start()
  local f = assert(io.open("ran.txt", "a"))
  f:write("talker\n")
  f:close()
  if not kit.introduce("Talker." .. string.rep(" These instructions go on for a long time.", 6)) then
    return nil
  end
  return false
end
GAME
make_game marker false
slow_speech 0.058

start_game
to_main_menu

# run_left DOWNS ITEM WORDS: the mode DOWNS items down the main menu, Escape in its first game's
# instructions.
run_left() {
  local downs=$1 item=$2 words=$3 i deadline pressed
  echo "--- $item: Escape in the instructions"
  rm -f ran.txt
  for ((i = 0; i < downs; i++)); do forget_spoken; tap Down; done
  wait_spoken_line "$item"
  forget_spoken; tap Return
  wait_spoken_line "$words" 20
  wait_spoken_line hall 20
  deadline=$(deadline_in 20)
  until grep -Fxq talker ran.txt 2>/dev/null; do
    before "$deadline" || fail "the game with instructions never started"
    _nap 0.05
  done
  # A moment into the instructions, which take some 20 s to say.
  sleep 1
  pressed=$(now)
  tap Escape
  wait_spoken_line attic 20
  echo "the next room named $(since "$pressed") s after Escape"
  not_spoken_line "$instructions"
  wait_spoken_prefix "${words%%.*} is over" 20
  assert_eq "$(printf '%s\n' talker "marker 0")" "$(ran)" "the run went on to the next game"
  wait_spoken_line "Select an option from the menu by pressing enter." 20
  wait_spoken_line "Single game play"
}

run_left 1 "Linear play all games" "$linear_words"
run_left 2 "Survival mode" "$survival_words"
