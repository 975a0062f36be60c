#!/usr/bin/env bash
# The minigame runner (tools/run_minigame.sh): each shipped game and the template start at their
# instructions straight away, with no logo and no menu, and Escape ends the run with the game's
# result printed. The template is played to its result, and a copy of it outside extras/ runs
# under its new name; a game run so sees the shell's globals, and a name with a space is found
# as the shell finds it. A game that does not exist, or no game, is a clear error (status 2).
# A game's own errors reach standard error with a traceback and status 1, and the house is never
# fetched. A game saved in a source tree's extras/ runs from there, the docs' smallest game as
# written. A sound the game names wrongly is told on standard error with the game's line.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"

runner=$SRC_DIR/tools/run_minigame.sh
template_rules="Knock knock. A ghost knocks 5 times, on the door to your left or to your right. Press the left or right arrow for the side you heard. F1 repeats this, escape leaves."

# run GAME: start the runner on GAME in the scratch folder and find its window.
run() {
  forget_spoken
  GLOAM_MANOR_GAME_DIR=$SCRATCH start_program bash "$runner" "$1"
  find_window >/dev/null || fail "the runner opened no window for $1"
}

# ended_with TEXT: the runner ended with status 0 and printed TEXT.
ended_with() {
  local st
  st=$(wait_exit 20) || fail "the runner did not end"
  assert_eq 0 "$st" "exit status"
  assert_eq "$1" "$(cat "$PROGRAM_OUT")" "what the runner printed"
  no_errors
}

# knock_knock: play the template, guessing left every time: five knocks, each with its verdict,
# a wrong guess told with the side the knock came from.
knock_knock() {
  local n
  wait_spoken_line "$template_rules Press enter to start." 20
  not_spoken_line "$main_intro"
  forget_spoken
  # Only the knocks and the miss sound after a wrong guess are heard; a knock comes a second after
  # the start or the last verdict (0.6 s after a miss), and is answered once it is heard.
  record_start knocks.wav
  sink_from_now knocks.wav
  tap Return
  for n in 1 2 3 4 5; do
    wait_sink 'q{20}s' 10 "knock $n was not heard"
    tap Left
    wait_spoken_match '^(Right\.|No, right\.)$' 10 >/dev/null || fail "no verdict on knock $n"
    echo "ok: knock $n: $(grep -E '^(Right\.|No, right\.)$' "$RIG_SPOKEN" | tail -n 1)"
    [ "$n" = 5 ] || forget_spoken
    sink_from_now knocks.wav
  done
  record_stop
}

game_folder
cp "$GAME_DIR"/extras/* extras/ 2>/dev/null || true
cp -r "$GAME_DIR/extras/kit" extras/
house_offline

echo "--- every shipped game starts at its instructions; Escape leaves"
# Each game's first words, as its own test knows them.
while IFS='|' read -r game first; do
  run "$game"
  wait_spoken_prefix "$first" 20
  not_spoken_line "$main_intro"
  forget_spoken
  tap Escape
  ended_with "run_game_$game returned nil"
done <<'EOF_GAMES'
bone_minstrel|Bone minstrel. A skeleton drums on its bones.
dunk_the_fruit|Dunk the fruit. A fruit bobs along the tub in front of you.
flee_the_vault|Flee the vault. You are locked in a dark vault
gourd_dash|Gourd dash. Gourds roll down three lanes toward you
hag_construct|Hag construct. Build the hag from her parts
ring_toss|Ring toss. A bottle hums somewhere in front of you
spooky_jumble|Spooky jumble. You hear the letters of a spooky word
EOF_GAMES

echo "--- the template, played to its result"
export GLOAM_MANOR_SEED=5
run minigame_template
knock_knock
wait_reader_help 10
# Left every time, and the ghost knocked on the left twice.
wait_spoken_line "You lost. You heard 2 of 5 knocks right."
close_result
ended_with "run_game_minigame_template returned true (lost)"

echo "--- a copy of the template outside extras/, under its own name"
mkdir -p mine
sed 's/run_game_minigame_template/run_game_knock_knock/' extras/minigame_template >mine/knock_knock
ln -s "$GAME_DIR/sounds/minigame_template" sounds/knock_knock
run ./mine/knock_knock
wait_spoken_line "$template_rules Press enter to start." 20
forget_spoken
tap Escape
ended_with "run_game_knock_knock returned nil"

echo "--- the shell's globals, and a game's own results"
cat >mine/globals_seen <<'LUA'
function run_game_globals_seen()
  local f = assert(io.open("globals.txt", "w"))
  for _, name in ipairs({"sr", "select", "move", "music", "show_message", "format_time",
      "arrow_movement", "display_file", "run_game", "json", "house"}) do
    f:write(name, " ", type(_G[name]), "\n")
  end
  f:close()
  return 7, "and more"
end
LUA
# This game returns at once: its window may be gone before anyone could look for it.
forget_spoken
GLOAM_MANOR_GAME_DIR=$SCRATCH start_program bash "$runner" ./mine/globals_seen
ended_with "run_game_globals_seen returned 7, and more"
assert_eq "sr userdata
select userdata
move userdata
music userdata
show_message function
format_time function
arrow_movement function
display_file function
run_game function
json table
house table" "$(cat globals.txt)" "the globals a game sees"

echo "--- a game whose name has a space runs from its file, under the name with \"_\""
printf 'function run_game_night_owl() return "hoot" end\n' >"extras/night owl"
forget_spoken
GLOAM_MANOR_GAME_DIR=$SCRATCH start_program bash "$runner" "night owl"
ended_with "run_game_night_owl returned hoot"

echo "--- a game that is not there, and no game"
st=0
GLOAM_MANOR_GAME_DIR=$SCRATCH bash "$runner" no_such_game >out.txt 2>err.txt || st=$?
assert_eq 2 "$st" "exit status for a missing game"
grep -Fq "no minigame no_such_game in $SRC_DIR/extras or $SCRATCH/extras" err.txt || fail "no clear error: $(cat err.txt)"
if grep -Fq "stack traceback" err.txt; then fail "a usage error came with a traceback: $(cat err.txt)"; fi
echo "ok: a missing game is named"
st=0
GLOAM_MANOR_GAME_DIR=$SCRATCH bash "$runner" ./mine/none >out.txt 2>err.txt || st=$?
assert_eq 2 "$st" "exit status for a missing game file"
grep -Fq "no game file ./mine/none" err.txt || fail "no clear error: $(cat err.txt)"
st=0
bash "$runner" >out.txt 2>err.txt || st=$?
assert_eq 2 "$st" "exit status without a game"
grep -Fq "usage:" err.txt || fail "no usage: $(cat err.txt)"
echo "ok: usage shown"

echo "--- a game's errors: standard error with a traceback, status 1, no house fetched"
# FILE|BODY|WHAT standard error must hold
while IFS='|' read -r file body says; do
  printf '%b\n' "$body" >"mine/$file"
  rm -f errors.log
  st=0
  GLOAM_MANOR_GAME_DIR=$SCRATCH timeout 60 bash "$runner" "./mine/$file" >out.txt 2>err.txt || st=$?
  assert_eq 1 "$st" "$file: exit status"
  grep -Fq "$says" err.txt || fail "$file: standard error lacks \"$says\": $(cat err.txt)"
  grep -Fq "stack traceback:" err.txt || fail "$file: no traceback: $(cat err.txt)"
  [ ! -s out.txt ] || fail "$file: the runner printed a result: $(cat out.txt)"
  if grep -Fq "house info" errors.log; then fail "$file: the house was fetched: $(cat errors.log)"; fi
  echo "ok: $file: $says"
done <<'EOF_BROKEN'
runtime_error|function run_game_runtime_error()\n  local lantern = nil\n  return lantern.lit\nend|runtime_error:3: attempt to index local 'lantern' (a nil value)
top_error|error("no moths tonight")\nfunction run_game_top_error() end|top_error:1: no moths tonight
no_entry|function run_game_other() end|the minigame no_entry defines no function run_game_no_entry
syntax_error|function run_game_syntax_error(\n  return|syntax_error:2: <name> or '...' expected near 'return'
EOF_BROKEN

echo "--- a game in a source tree's extras/ runs from there: the docs' smallest game, as written"
tree=$SCRATCH/tree
mkdir -p "$tree/tools" "$tree/extras"
cp "$SRC_DIR/tools/run_minigame.sh" "$SRC_DIR/tools/run_minigame.lua" "$tree/tools/"
cp -r "$SRC_DIR/extras/kit" "$tree/extras/"
# The first block of Lua after the heading "The smallest game" in docs/minigames.md.
awk '/^## The smallest game/ {on = 1} on && /^```lua/ {inside = 1; next}
  inside && /^```/ {exit} inside {print}' "$SRC_DIR/docs/minigames.md" >"$tree/extras/my_game"
grep -q run_game_my_game "$tree/extras/my_game" || fail "no smallest game in docs/minigames.md"
# The game folder has no my_game of its own: only the source tree does.
forget_spoken
GLOAM_MANOR_GAME_DIR=$SCRATCH start_program bash "$tree/tools/run_minigame.sh" my_game
find_window >/dev/null || fail "the runner opened no window for my_game"
wait_spoken_line "My game. Press space when you hear the bell. Escape leaves. Press enter to start." 20
# Recorded from before the Return: the bell (the select cue) is over in about 0.1 s.
record_start bell.wav
sink_from_now bell.wav
tap Return
wait_sink 's' 10 "the bell was not heard"
record_stop
tap space
wait_spoken_line "You won!" 10
close_result
ended_with "run_game_my_game returned false"

echo "--- a misspelt sound is told on the runner's terminal with the line that asked for it"
cat >extras/misspelt <<'LUA'
local kit = require("kit.minigame")
local sound = kit.sounds("misspelt")
function run_game_misspelt()
  local s = tqx.sound()
  s:load(sound("bel"))
  return "done"
end
LUA
GLOAM_MANOR_GAME_DIR=$SCRATCH start_program bash "$runner" misspelt
st=$(wait_exit 20) || fail "the runner did not end"
assert_eq 0 "$st" "exit status"
grep -Fq "extras/misspelt:5: missing sound sounds/misspelt/bel.opus" "$PROGRAM_ERR" ||
  fail "the terminal was not told: $(cat "$PROGRAM_ERR")"
log_has "Missing sound sounds/misspelt/bel.opus"

echo "--- the runner applies the game's watch and way out"
# A game that reads no key is left by holding Escape, and the runner says so.
printf 'function run_game_deaf()\n  sr:speak_any_interrupt("Deaf is running.")\n  while true do tqx.rest(0.01) end\nend\n' \
  >extras/deaf
run deaf
wait_spoken_line "Deaf is running." 20
tap Escape
sleep 0.5
not_spoken_line "You left the game."
hold Escape 2.5
ended_with "run_game_deaf: you left the game (Escape held)"
# One that never rests is stopped, as in the game, with status 1 and the reason.
printf 'function run_game_spinner()\n  while true do end\nend\n' >extras/spinner
run spinner
st=$(wait_exit 20) || fail "the runner did not stop the spinner"
assert_eq 1 "$st" "exit status of a stopped game"
grep -q "spinner:2: the script was stopped: it ran 5 seconds without a rest" "$PROGRAM_ERR" ||
  fail "the runner says why: $(cat "$PROGRAM_ERR")"
