#!/usr/bin/env bash
# How a game's end is heard, with a speech service that takes time to speak and records only
# what it said to the end: the game's last words, then its result line, then the reader's help,
# none cut off. A game that fails (while running, while loading, or with no entry function) is
# logged, the player is told, and its menu comes back, as often as it is played.
set -euo pipefail
source "$SRC_DIR/tests/rig/lib.sh"
source "$SRC_DIR/tests/e2e/shell_lib.sh"

game_intro="Select an option from the menu"
list_intro="Select a game from this room..."
reader_help="Use up and down arrows to navigate, or space to read the whole message. Press the letter c to copy the whole message to the clipboard, or shift+c for the current line. Press enter to continue."

# slow_speech: a speech-dispatcher of the test's own whose one voice takes 20 ms a character
# (about three times a usual speaking rate) and writes a message to RIG_SPOKEN only once it has
# been said whole: a message interrupted or dropped is never recorded.
slow_speech() {
  local d=$SCRATCH/slow lang
  mkdir -p "$d/conf/modules" "$d/log"
  cat >"$d/say.sh" <<'SAY'
#!/bin/bash
sleep "$(awk -v n="${#1}" 'BEGIN { printf "%.3f", 0.1 + n * 0.02 }')"
printf '%s\n' "$1" >>"$RIG_SPOKEN"
SAY
  chmod +x "$d/say.sh"
  cat >"$d/conf/speechd.conf" <<CONF
LogLevel 2
LogDir "$d/log"
Timeout 0
AudioOutputMethod "alsa"
AudioALSADevice "null"
AddModule "slow" "sd_generic" "slow.conf"
DefaultModule slow
DefaultLanguage "en"
CONF
  {
    # sd_generic escapes $DATA for single quotes only.
    printf '%s\n' "GenericExecuteSynth \"$d/say.sh \\'\$DATA\\'\""
    printf 'GenericDelimiters "\001"\n'
    printf '%s\n' 'GenericMaxChunkLength 100000' 'GenericLanguage "en" "en" "utf-8"' \
      'AddVoice "en" "MALE1" "default"'
    for lang in c posix en-us en-gb; do
      printf 'GenericLanguage "%s" "%s" "utf-8"\n' "$lang" "$lang"
    done
  } >"$d/conf/modules/slow.conf"
  HOME=$d speech-dispatcher -s -C "$d/conf" -c unix_socket -S "$d/speechd.sock" -t 0 \
    -P "$d/speechd.pid" -L "$d/log" </dev/null >"$d/speechd.out" 2>&1 &
  local pid=$! i
  rig_on_exit "kill $pid 2>/dev/null; wait $pid 2>/dev/null"
  for ((i = 0; i < 200; i++)); do
    grep -q " $d/speechd.sock\$" /proc/net/unix && break
    sleep 0.05
  done
  grep -q " $d/speechd.sock\$" /proc/net/unix || rig_fail "the slow speech service did not start"
  export SPEECHD_ADDRESS=unix_socket:$d/speechd.sock
}

shell_scratch
house_offline
mkdir -p "$(dirname "$(house_file)")"
cat >"$(house_file)" <<'EOF'
[{"name":"attic","sound":"","testing":0,"games":[
   {"name":"last_words","testing":false},{"name":"broken_run","testing":false},
   {"name":"broken_load","testing":false},{"name":"no_entry","testing":false}]}]
EOF
# Speaks, as the games do, just before its result reader opens.
cat >extras/last_words <<'EOF'
function run_game_last_words()
  sr:speak_any_interrupt("Right! witch.")
  kb = tqx.keyboard()
  show_message({"You spelled 3 of 5 words.", "Well done."}, {"I spelled 3 of 5 words."})
  return false
end
EOF
cat >extras/broken_run <<'EOF'
function run_game_broken_run()
  sr:speak_any("Broken run starts.")
  local missing
  return missing.field
end
EOF
printf 'this is not Lua\n' >extras/broken_load
printf 'broken = true\n' >extras/no_entry
slow_speech

game_start
to_main_menu
press Return
said "Select a room of the house"
said attic
press Return
said "$list_intro" 20
said last_words

echo "--- the game's last words, its result, then the help"
press Return
said "$game_intro"
said Play
press Return
said "$reader_help" 30
rig_assert_eq "$(printf '%s\n' "Right! witch." "You spelled 3 of 5 words." "$reader_help")" \
  "$(rig_spoken)" "everything said whole, in this order"
rig_spoken_clear
hold Return
said "$game_intro"
press Escape
said "$list_intro"

# failing GAME POSITION WHY: from the game list, the game at POSITION of the list fails twice in a row with WHY in
# the log; each time the player hears why the game stopped and its menu comes back.
failing() {
  local game=$1 position=$2 why=$3 i
  echo "--- $game fails"
  press Escape
  said "Select a room of the house"
  press Return
  said "$list_intro"
  for ((i = 1; i < position; i++)); do press Down; done
  said "$game"
  press Return
  said "$game_intro"
  for i in 1 2; do
    press Return
    said "The game ${game//_/ } stopped because of an error." 15
    said "$game_intro" 15
    said Play
  done
  rig_assert_eq 2 "$(grep -c "ERR: .*$why" errors.log)" "two ERR lines naming the fault"
  press Escape
  said "$list_intro"
}
failing broken_run 2 "attempt to index"
failing broken_load 3 "broken_load"
failing no_entry 4 "defines no function run_game_no_entry"

press Escape
said "Select a room of the house"
press Escape
said "Select an option from the menu by pressing enter."
quit_game
