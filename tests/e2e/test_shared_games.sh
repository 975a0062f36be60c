#!/usr/bin/env bash
# A game shared as one file, from the author to the player: packed with tools/pack_minigame.sh,
# put in the player's data folder, heard added at the next start, reached by keys in its room
# after the house's, played twice with its saved data kept between rounds, its sounds learnt,
# removed from its menu (the saved data stays); then a newer version opened from the command line
# is added and a game for a newer engine is refused aloud, with the file left where it was.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"

room_intro="Select a room of the house"
main_intro="Select an option from the menu by pressing enter."
added_text="Added the game cobweb sweep by Ann, version 1.0. You find it in Single game play, in the room Added games."

game_folder
house_offline
data="$XDG_DATA_HOME/3QX Solutions/Gloam Manor"
mkdir -p "$data"

echo "--- the author packs a game with one sound"
author=$SCRATCH/author
mkdir -p "$author/extras" "$author/sounds/cobweb_sweep"
cp "$GAME_DIR/sounds/menu_select.opus" "$author/sounds/cobweb_sweep/web.opus"
cat >"$author/extras/cobweb sweep" <<'EOF'
local kit = require("kit.minigame")
local sound = kit.sounds("cobweb_sweep")
function run_game_cobweb_sweep()
  kit.start()
  local rounds = (kit.load("rounds") or 0) + 1
  assert(kit.save("rounds", rounds))
  local best = kit.best("best", rounds)
  local web = tqx.sound()
  web:load(sound("web"))
  web:play()
  kit.say("Cobweb round " .. rounds .. ", best " .. best)
  kit.heard()
  return false
end
EOF
pack() {
  GLOAM_MANOR_GAME_DIR=$author bash "$SRC_DIR/tools/pack_minigame.sh" "$author/extras/cobweb sweep" \
    --author Ann --description "Sweep the webs before the spiders come." "$@"
}
pack --version 1.0 -o "$SCRATCH/cobweb_sweep.gloamgame" >pack.out 2>&1 || fail "packing: $(cat pack.out)"
assert_eq "packed cobweb sweep 1.0 (1 sounds, needs tqx 3, kit 2) into $SCRATCH/cobweb_sweep.gloamgame" \
  "$(cat pack.out)" "what the pack tool says"
assert_eq "game.lua manifest.json sounds/ sounds/web.opus" \
  "$(tar tzf "$SCRATCH/cobweb_sweep.gloamgame" | sort | tr '\n' ' ' | sed 's/ $//')" "the archive's files"

echo "--- the game's own catalogs travel with it"
mkdir -p "$author/extras/locale/es/LC_MESSAGES"
printf 'msgid ""\nmsgstr "Content-Type: text/plain; charset=UTF-8\\n"\n\nmsgid "Sweep"\nmsgstr "Barre"\n' \
  >"$SCRATCH/es.po"
msgfmt -o "$author/extras/locale/es/LC_MESSAGES/cobweb_sweep.mo" "$SCRATCH/es.po"
pack --version 1.0 -o "$SCRATCH/translated.gloamgame" >pack.out 2>&1 || fail "packing: $(cat pack.out)"
assert_eq "packed cobweb sweep 1.0 (1 sounds, 1 catalogs, needs tqx 3, kit 2) into $SCRATCH/translated.gloamgame" \
  "$(cat pack.out)" "what the pack tool says of a game with a catalog"
tar tzf "$SCRATCH/translated.gloamgame" | grep -Fxq locale/es/LC_MESSAGES/cobweb_sweep.mo ||
  fail "the catalog is not in the archive: $(tar tzf "$SCRATCH/translated.gloamgame" | tr '\n' ' ')"
echo "a text file, not a catalog" >"$author/extras/locale/es/LC_MESSAGES/cobweb_sweep.mo"
if pack --version 1.0 -o "$SCRATCH/untranslated.gloamgame" >pack.out 2>&1; then
  fail "a catalog that msgfmt did not make was packed"
fi
grep -Fq "is not a compiled catalog" pack.out || fail "no reason given: $(cat pack.out)"
rm -r "$author/extras/locale"

echo "--- a game that does not load is not packed"
printf 'function run_game_broken(\n' >"$author/extras/broken"
if GLOAM_MANOR_GAME_DIR=$author bash "$SRC_DIR/tools/pack_minigame.sh" "$author/extras/broken" \
  --version 1 -o "$SCRATCH/broken.gloamgame" >pack.out 2>&1; then
  fail "a game that does not load was packed"
fi
grep -q "the game does not load" pack.out || fail "no reason given: $(cat pack.out)"
[[ ! -e $SCRATCH/broken.gloamgame ]] || fail "a file was written for it"
echo "--- nor one with a sound that is not audio"
echo "not a sound" >"$author/sounds/cobweb_sweep/note.opus"
if pack --version 1.0 -o "$SCRATCH/noted.gloamgame" >pack.out 2>&1; then fail "a text posing as a sound was packed"; fi
grep -Fq "note.opus is not an Ogg Opus sound" pack.out || fail "no reason given: $(cat pack.out)"
[[ ! -e $SCRATCH/noted.gloamgame ]] || fail "a file was written for it"
rm "$author/sounds/cobweb_sweep/note.opus"

echo "--- the player puts the file in the data folder and starts the game"
cp "$SCRATCH/cobweb_sweep.gloamgame" "$data/"
start_game
# The logo is skipped with Space, held until the news is heard.
for ((i = 0; i < 150; i++)); do
  grep -Fxq "$added_text" "$RIG_SPOKEN" && break
  tap space
done
wait_spoken_line "$added_text"
[[ ! -e $data/cobweb_sweep.gloamgame ]] || fail "the added file is still in the data folder"
[[ -f $data/games/cobweb_sweep/game.lua ]] || fail "the game is not in the player's folder"
log_has "Added the game cobweb_sweep version 1.0 from $data/cobweb_sweep.gloamgame"
forget_spoken; tap Return
wait_spoken_line "$main_intro"
wait_spoken_line "Single game play"

echo "--- its room comes after the house's rooms"
forget_spoken; tap Return
wait_spoken_line "$room_intro"
wait_spoken_line porch
forget_spoken; tap Up
wait_spoken_line "Back to main menu"
forget_spoken; tap Up
wait_spoken_line "Added games"
forget_spoken; tap Up
wait_spoken_line "living room"
forget_spoken; tap Down
wait_spoken_line "Added games"
forget_spoken; tap Return
wait_spoken_line "Select a game you added..."
wait_spoken_line "cobweb sweep"

echo "--- its description, then two rounds that keep their count"
forget_spoken; tap Return
wait_spoken_line "cobweb sweep, version 1.0, by Ann. Sweep the webs before the spiders come. Select an option from the menu"
wait_spoken_line Play
forget_spoken; tap Return
wait_spoken_line "Cobweb round 1, best 1" 15
wait_spoken_line "Select an option from the menu" 15
forget_spoken; tap Return
wait_spoken_line "Cobweb round 2, best 2" 15
wait_spoken_line "Select an option from the menu" 15
assert_eq "best 2 rounds 2" "$(SAVED="$data/saves/cobweb_sweep/saved.json" luajit -e '
  local v = require("dkjson").decode(io.open(os.getenv("SAVED")):read("*a"))
  print("best " .. v.best .. " rounds " .. v.rounds)')" "the game's saved data"

echo "--- learn sounds lists the game's own sounds"
forget_spoken; tap Down
wait_spoken_line "learn sounds"
forget_spoken; tap Return
wait_spoken_line web 15
forget_spoken; tap Escape
wait_spoken_line "Select an option from the menu"

echo "--- removed from its menu, after a question whose answer starts on no"
# The menu came back on learn sounds.
forget_spoken; tap Down
wait_spoken_line "remove this game"
forget_spoken; tap Return
wait_spoken_line "Remove cobweb sweep from your games? Its saved data stays."
wait_spoken_line "No, keep it"
forget_spoken; tap Return
wait_spoken_line "Select an option from the menu"
[[ -d $data/games/cobweb_sweep ]] || fail "No removed the game"
forget_spoken; tap Return
wait_spoken_line "No, keep it"
forget_spoken; tap Up
wait_spoken_line "Yes, remove it"
forget_spoken; tap Return
wait_spoken_line "cobweb sweep was removed."
wait_spoken_line "$room_intro"
[[ ! -e $data/games/cobweb_sweep ]] || fail "the game's folder is still there"
[[ -f $data/saves/cobweb_sweep/saved.json ]] || fail "the saved data went with the game"
log_has "Removed the game cobweb_sweep"
# The room has gone with its last game.
forget_spoken; tap Up
wait_spoken_line "Back to main menu"
forget_spoken; tap Up
wait_spoken_line "living room"
forget_spoken; tap Escape
wait_spoken_line "$main_intro"
quit_game

echo "--- opened from the command line: a newer version is added, a game for a newer engine refused"
pack --version 1.1 -o "$SCRATCH/cobweb_sweep-1.1.gloamgame" >pack.out 2>&1 || fail "packing: $(cat pack.out)"
mkdir toonew
tar xzf "$SCRATCH/cobweb_sweep.gloamgame" -C toonew
sed -i 's/"tqx":[0-9]*/"tqx":99/; s/"cobweb_sweep"/"web_storm"/; s/"cobweb sweep"/"web storm"/' toonew/manifest.json
grep -q '"tqx":99' toonew/manifest.json || fail "the manifest was not made too new: $(cat toonew/manifest.json)"
tar czf "$SCRATCH/web_storm.gloamgame" -C toonew manifest.json game.lua sounds
start_game "$SCRATCH/cobweb_sweep-1.1.gloamgame" "$SCRATCH/web_storm.gloamgame"
updated="Added the game cobweb sweep by Ann, version 1.1. You find it in Single game play, in the room Added games."
for ((i = 0; i < 150; i++)); do
  grep -Fxq "$updated" "$RIG_SPOKEN" && break
  tap space
done
wait_spoken_line "$updated"
forget_spoken; tap Down
refusal="The game file web_storm.gloamgame was not added: web storm needs a newer Gloam Manor (namespace version 99; this one has 3)."
wait_spoken_line "$refusal"
log_has "Could not add the game file $SCRATCH/web_storm.gloamgame: web storm needs a newer Gloam Manor"
[[ -f $SCRATCH/cobweb_sweep-1.1.gloamgame && -f $SCRATCH/web_storm.gloamgame ]] ||
  fail "a file opened from the command line was moved"
[[ ! -e $data/games/web_storm ]] || fail "the refused game was installed"
forget_spoken; tap Return
wait_spoken_line "$main_intro"
quit_game
echo "ok: a shared game was packed, added, played, removed, updated and refused"
