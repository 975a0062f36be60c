#!/usr/bin/env bash
# The authors' tools as installed (the CMake component `author`), used without the source tree:
# an author copies the template and its recipes into a folder of their own, makes its sounds
# (a renamed recipe's old sound goes), plays it under the installed test tool, and packs it into
# one file that holds the game, its sounds and a manifest.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"

scratch
build_dir=$(dirname "$GAME_DIR")
prefix=$SCRATCH/usr
cmake --install "$build_dir" --prefix "$prefix" >install.log 2>&1 || fail "install: $(tail -5 install.log)"
cmake --install "$build_dir" --prefix "$prefix" --component author >>install.log 2>&1 ||
  fail "install of the authors' tools: $(tail -5 install.log)"
tools=$prefix/share/games/gloam-manor/author/tools
for f in run_minigame.sh test_minigame.sh pack_minigame.sh make_sounds.sh; do
  [[ -x $tools/$f ]] || fail "$f is not installed in $tools"
done
[[ -x $prefix/lib/games/gloam-manor/tqx-host ]] || fail "tqx-host is not installed"
[[ -f $prefix/share/games/gloam-manor/author/docs/minigames.md ]] || fail "the guide is not installed"
echo "ok: the authors' tools are installed"

echo "--- a new game from the template, in the author's own folder"
# Nothing of the source tree may be used from here on.
unset SRC_DIR TQX_HOST GLOAM_MANOR GAME_DIR
mine=$SCRATCH/mygame
mkdir -p "$mine/extras" "$mine/recipes"
sed -e 's/run_game_minigame_template/run_game_cobweb_sweep/' \
  -e 's/kit.sounds("minigame_template")/kit.sounds("cobweb_sweep")/' \
  "$prefix/share/games/gloam-manor/extras/minigame_template" >"$mine/extras/cobweb sweep"
cp "$prefix/share/games/gloam-manor/author/sounds/minigame_template/"*.sh "$mine/recipes/"
mkdir -p "$mine/sounds/cobweb_sweep"
: >"$mine/sounds/cobweb_sweep/old-name.opus"
bash "$tools/make_sounds.sh" "$mine/recipes" "$mine/sounds/cobweb_sweep" >sounds.out 2>&1 ||
  fail "making the sounds: $(cat sounds.out)"
grep -Fq "removed old-name.opus: no recipe makes it now" sounds.out || fail "the old sound stayed: $(cat sounds.out)"
assert_eq "knock.opus miss.opus" "$(ls "$mine/sounds/cobweb_sweep" | tr '\n' ' ' | sed 's/ $//')" "the sounds made"

echo "--- played under the installed test tool"
cat >"$SCRATCH/knock_test.sh" <<'TEST'
start
wait_spoken_start "Knock knock."
tap Escape
wait_result nil
TEST
bash "$tools/test_minigame.sh" "$mine/extras/cobweb sweep" "$SCRATCH/knock_test.sh" >test.out 2>&1 ||
  fail "the author's test: $(cat test.out)"
grep -Fq "ok: knock_test.sh held for" test.out || fail "the test did not hold: $(cat test.out)"
echo "ok: the author's test held"

echo "--- packed"
(cd "$SCRATCH" && bash "$tools/pack_minigame.sh" "$mine/extras/cobweb sweep" --version 2.1 \
  --author Ann --description "Knocks on two doors.") >pack.out 2>&1 || fail "packing: $(cat pack.out)"
assert_eq "packed cobweb sweep 2.1 (2 sounds, needs tqx 3, kit 2) into cobweb_sweep.gloamgame" \
  "$(cat pack.out)" "what the pack tool says"
assert_eq "game.lua manifest.json sounds/ sounds/knock.opus sounds/miss.opus" \
  "$(tar tzf "$SCRATCH/cobweb_sweep.gloamgame" | sort | tr '\n' ' ' | sed 's/ $//')" "the archive's files"
tar xzOf "$SCRATCH/cobweb_sweep.gloamgame" manifest.json | grep -Fq '"description":"Knocks on two doors."' ||
  fail "the manifest lacks the description: $(tar xzOf "$SCRATCH/cobweb_sweep.gloamgame" manifest.json)"
echo "ok: the installed tools made a game anyone can add"
