#!/usr/bin/env bash
# The whole game in the pseudo-language en@pseudo, where every text from the catalog reads
# "[~ text ~]": the main menu and its help key, the Settings menu item by item with a change, a
# room, a game's menu and its learn-sounds menu, a game of the kit and its result, linear play
# and its summary, the instructions and a missing file. Every text spoken must carry the marks,
# but for the exceptions below, each with its reason; one unmarked text is a text that does not
# pass through the catalog.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"

# Exceptions, spoken as they are:
# - the house's room and game names ("attic", "vault", "quick win"): sent by the game-info
#   server, spoken as sent;
# - the lines of README and credits.txt: files, translated as files beside them (README.es);
# - the names of a game's sounds in its learn-sounds menu: made from its sound files' names;
# - "Gloam Manor", the game's name, is shown, never spoken.
exceptions=("attic" "vault" "quick win")

game_folder
house_offline
mkdir -p "$(dirname "$(house_file)")"
cat >"$(house_file)" <<'EOF2'
[{"name":"attic","sound":"","testing":0,"games":[{"name":"quick_win","testing":false}]},
 {"name":"vault","sound":"","testing":0,"games":[{"name":"ring_toss","testing":false}]}]
EOF2
# A shipped game, its instructions heard in linear play.
cp "$GAME_DIR/extras/ring_toss" extras/
cat >extras/quick_win <<'EOF2'
local kit = require("kit.minigame")
function run_game_quick_win()
  kit.start()
  kit.announce({kit._("You won!")}, nil, false)
  return false
end
EOF2
mkdir -p sounds/quick_win
ln -s "$GAME_DIR/sounds/menu_move.opus" sounds/quick_win/door-creak.opus
exceptions+=("door creak")
while IFS= read -r line; do [[ -n $line ]] && exceptions+=("$(sed 's/3QX/3 Q X/g' <<<"$line")"); done \
  < <(cat README credits.txt)

heard=$SCRATCH/heard.txt
: >"$heard"
# keep: what was spoken so far joins the sweep's record.
keep() { spoken >>"$heard"; }
step() {
  forget_spoken; tap "$1"
  wait_spoken_match "$2"
  keep
}

LANGUAGE=en@pseudo start_game
for ((i = 0; i < 150; i++)); do
  grep -Fxq "[~ Single game play ~]" "$RIG_SPOKEN" && break
  tap space
done
wait_spoken_line "[~ Select an option from the menu by pressing enter. ~]"
keep

echo "--- the main menu and its help key"
for ((i = 0; i < 7; i++)); do step Down '^\[~ '; done
step F1 'Escape or Q leaves'

echo "--- Settings, item by item, and a change"
forget_spoken; tap Down Down Down Down Down
wait_spoken_line "[~ Settings ~]"
keep
step Return 'Music volume'
for ((i = 0; i < 16; i++)); do step Down '^\[~ '; done
step Home 'Music volume'
step Left '90'
step Right '100'
step Escape 'by pressing enter'

echo "--- a room, a game's menu, its sounds, the game and its result"
step Return 'Select a room'
wait_spoken_line attic; keep
step Return 'Select a game from this room'
wait_spoken_line "quick win"; keep
step Return 'Select an option from the menu ~\]'
step Down 'learn sounds'
step Return 'play the sound'
wait_spoken_line "door creak"; keep
step Down 'back to main menu'
step Return 'Select an option from the menu ~\]'
step Return 'Use up and down arrows'
step Return 'Select an option from the menu ~\]'
step Escape 'Select a game from this room'
step Escape 'Select a room'
step Escape 'by pressing enter'

echo "--- linear play: a game of the kit, a shipped game's instructions, the summary"
step Down 'Linear play all games'
step Return 'Press End at any time'
wait_spoken_match 'Press enter to go on'; keep
step Return 'Ring toss.*Press enter to start'
forget_spoken; tap End
wait_spoken_match 'is over'
wait_spoken_match 'by pressing enter'
keep

echo "--- the instructions, and a missing file"
forget_spoken; tap Down Down Down
wait_spoken_line "[~ Read instructions ~]"; keep
step Return 'Press enter to go on'
step Return 'by pressing enter'
mv credits.txt credits.away
forget_spoken; tap Down Down Down Down
wait_spoken_line "[~ Credits ~]"; keep
step Return 'is missing'
step Return 'by pressing enter'
quit_game
keep

echo "--- every text marked"
unmarked=()
while IFS= read -r line; do
  [[ -z $line || ( $line == "[~ "* && $line == *" ~]" ) ]] && continue
  known=
  for e in "${exceptions[@]}"; do [[ $line == "$e" ]] && known=1; done
  [[ -n $known ]] || unmarked+=("$line")
done <"$heard"
if ((${#unmarked[@]})); then
  printf 'unmarked: %s\n' "${unmarked[@]}" >&2
  fail "${#unmarked[@]} spoken texts bypass the catalog"
fi
echo "ok: $(grep -c . "$heard") texts spoken, every one marked or a listed exception"
log_lacks "ERR:"
log_lacks "[~"
echo "PASS"
