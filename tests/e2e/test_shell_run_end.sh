#!/usr/bin/env bash
# Ending linear play and survival mode, heard through a speech service that records only what it
# said whole: the mode's first words name the key (End), a room without a walk-in sound is still
# named before its game speaks, End ends the run during a game or a walk-in sound, and every run
# ends with a spoken summary. In survival mode a game that fails counts as ended, not lost.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"
source "$SRC_DIR/tests/e2e/slow_speech.sh"

main_intro="Select an option from the menu by pressing enter."
linear_words="Linear play. Press End at any time to end the run."
survival_words="Survival mode. Press End at any time to end the run."

game_folder
house_offline
mkdir -p "$(dirname "$(house_file)")"
cat >"$(house_file)" <<'EOF'
[{"name":"hall","sound":"","testing":0,"games":[{"name":"first_game","testing":false}]},
 {"name":"porch","sound":"sounds/walk_on_porch.opus","testing":0,"games":[
   {"name":"waiting","testing":false}]},
 {"name":"celler","sound":"","testing":0,"games":[{"name":"broken","testing":false}]},
 {"name":"attic","sound":"","testing":0,"games":[{"name":"loser","testing":false}]},
 {"name":"roof","sound":"","testing":0,"games":[{"name":"never","testing":false}]}]
EOF
# fixture NAME LUA: a game that notes in ran.txt that it ran, then runs LUA.
fixture() {
  cat >"extras/$1" <<EOF
function run_game_$1()
  local f = assert(io.open("ran.txt", "a"))
  f:write("$1\\n")
  f:close()
  $2
end
EOF
}
fixture first_game 'sr:speak_any_interrupt("First game.") return false'
# Waits in short rests, as the games do, until Escape.
fixture waiting 'sr:speak_any_interrupt("Waiting.")
  kb = tqx.keyboard()
  for _ = 1, 6000 do
    if kb:key_pressed(tqx.keys.KEY_ESCAPE) then return nil end
    tqx.rest(0.01)
  end'
fixture broken 'local missing return missing.field'
fixture loser 'sr:speak_any_interrupt("You lose.") return true'
fixture never 'return false'
slow_speech

start_game
to_main_menu

# start_mode DOWNS ITEM FIRST_WORDS: from the main menu, start the mode DOWNS items down.
start_mode() {
  local i
  rm -f ran.txt
  for ((i = 0; i < $1; i++)); do forget_spoken; tap Down; done
  wait_spoken_line "$2"
  forget_spoken; tap Return
  wait_spoken_line "$3"
}

echo "--- linear play ended with End during a game"
start_mode 1 "Linear play all games" "$linear_words"
wait_spoken_line "Waiting." 30
assert_eq "$(printf '%s\n' "$linear_words" hall "First game." porch "Waiting.")" "$(spoken)" \
  "the key is named first; the soundless hall is named whole before its game speaks"
forget_spoken
tap End
wait_spoken_line "Linear play is over: you ended the run. 2 games played, 1 won, 0 lost, 1 left unfinished." 15
wait_spoken_line "$main_intro" 15
assert_eq "$(printf '%s\n' first_game waiting)" "$(ran)" "no game after End"

echo "--- linear play ended with End during a walk-in sound"
start_mode 1 "Linear play all games" "$linear_words"
wait_spoken_line porch 20
forget_spoken
tap End
wait_spoken_line "Linear play is over: you ended the run. 1 game played, 1 won, 0 lost." 15
wait_spoken_line "$main_intro" 15
assert_eq first_game "$(ran)" "the porch's game never started"

echo "--- survival: a game left, a game failing, then a game lost"
start_mode 2 "Survival mode" "$survival_words"
wait_spoken_line "Waiting." 30
tap Escape
wait_spoken_line "The game broken stopped because of an error." 20
wait_spoken_line "You lose." 20
wait_spoken_line "Survival mode is over: loser ended the run. 4 games played, 1 won, 1 lost, 1 left unfinished, 1 stopped by an error." 15
wait_spoken_line "$main_intro" 15
assert_eq "$(printf '%s\n' first_game waiting broken loser)" "$(ran)" "the run ends on the lost game"
log_has "attempt to index local 'missing'"

echo "--- End at the very start: nothing is played"
start_mode 1 "Linear play all games" "$linear_words"
forget_spoken
tap End
wait_spoken_line "Linear play is over: you ended the run. 0 games played, 0 won, 0 lost." 15
wait_spoken_line "$main_intro" 15
assert_eq "" "$(ran)" "no game ran"
quit_game
