#!/usr/bin/env bash
# The Debian package, built from this build tree: its control fields, files, licence, hardening and
# metadata, lintian, and the game played through the launcher of the unpacked package, started
# from a read-only folder with a fresh home: relative paths resolve from the player's own folder,
# the log lands there only, the installed tree stays read-only, a second start and a changed
# install work. When the game cannot start, the launcher says why, on standard error and aloud,
# and ends with a status other than 0; a read-only folder with a saved house still plays.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"

main_intro="Select an option from the menu by pressing enter."
room_intro="Select a room of the house"
list_intro="Select a game from this room..."
game_intro="Select an option from the menu"
learn_intro="Use your arrow keys to navigate the menu, and enter to play the sound. Pressing space while the sound is playing will stop it."
no_games="You have no games from this room. You can download them by pressing enter here!"
help="Use up and down arrows to navigate, or space to read the whole message. Press enter to continue."

for tool in cpack dpkg-deb dpkg-shlibdeps dpkg-parsechangelog lintian desktop-file-validate appstreamcli readelf \
  hardening-check /usr/bin/python3 setpriv; do
  command -v "$tool" >/dev/null || fail "$tool is missing: run tools/setup.sh"
done

scratch
house_offline
build_dir=$(dirname "$GAME_DIR")
[[ -f $build_dir/CPackConfig.cmake ]] || fail "no CPackConfig.cmake in $build_dir"

echo "--- the package is built from the tests' build tree"
# Under a umask that lets the group write: none of it may reach the package.
(umask 0002 && cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$SCRATCH/pkg") >cpack.log 2>&1 ||
  fail "cpack failed: $(tail -n 20 cpack.log)"
debs=("$SCRATCH"/pkg/gloam-manor_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "expected one package, got: ${debs[*]}"
deb=${debs[0]}
dpkg-deb --info "$deb"
assert_eq "$(printf 'rw-r--r-- 0/0 %s\n' debian-binary control.tar.gz data.tar.xz)" \
  "$(ar tv "$deb" | awk '{ print $1, $2, $NF }')" "the archive's members"

echo "--- control fields"
field() { dpkg-deb --field "$deb" "$1"; }
# The package names in a relation field, one a line, alternatives included.
names() { tr ',|' '\n' | sed -E 's/\(.*\)//; s/[[:space:]]//g' | grep -v '^$'; }
assert_eq gloam-manor "$(field Package)" "Package"
assert_eq games "$(field Section)" "Section"
assert_eq "$(dpkg --print-architecture)" "$(field Architecture)" "Architecture"
depends=$(field Depends | names)
recommends=$(field Recommends | names)
# What the program links (from dpkg-shlibdeps) and what it loads or reads at run time.
for pattern in 'liballegro5\.[0-9]+' 'liballegro-audio5\.[0-9]+' 'liballegro-acodec5\.[0-9]+' \
  'libopenal1' 'libavformat[0-9]+' 'libavcodec[0-9]+' 'libavutil[0-9]+' 'libswresample[0-9]+' \
  'libspeechd[0-9]+' 'libluajit-5\.1-[0-9]+' 'libcurl4' 'libc6' 'lua-socket' 'lua-filesystem' \
  'libopenal-data' 'speech-dispatcher' 'ca-certificates'; do
  grep -Eqx "$pattern" <<<"$depends" || fail "Depends lacks /$pattern/: $(field Depends)"
  echo "ok: depends on /$pattern/"
done
for pattern in 'speech-dispatcher-espeak-ng' 'xdg-utils'; do
  grep -Eqx "$pattern" <<<"$recommends" || fail "Recommends lacks $pattern: $(field Recommends)"
  echo "ok: recommends $pattern"
done

[[ $(field Homepage) == https://* ]] || fail "no Homepage: [$(field Homepage)]"
echo "ok: Homepage: $(field Homepage)"

echo "--- files"
# "mode owner path" of every entry, links as "link -> target".
dpkg-deb --contents "$deb" | awk '{ p = $6; for (i = 7; i <= NF; i++) p = p " " $i; print $1, $2, p }' \
  >contents
outside=$(awk '$3 !~ /^\.\/(usr\/.*)?$/' contents)
[[ -z $outside ]] || fail "entries outside /usr: $outside"
not_root=$(awk '$2 != "root/root"' contents)
[[ -z $not_root ]] || fail "entries not owned by root: $not_root"
has() {
  grep -Fxq -- "$1 root/root ./$2" contents || fail "the package lacks [$1 $2]: $(grep -F -- "$2" contents || true)"
  echo "ok: $1 $2"
}
prog=usr/lib/games/gloam-manor
data=usr/share/games/gloam-manor
# Desktop entry, icon and metadata are named by the AppStream id.
app_id=example.qx3.gloam_manor
while read -r mode path; do
  has "$mode" "$path"
done <<EOF
-rwxr-xr-x usr/games/gloam-manor
-rwxr-xr-x $prog/gloam-manor
drwxr-xr-x $prog/lib/
lrwxrwxrwx $prog/extras -> ../../../share/games/gloam-manor/extras
lrwxrwxrwx $prog/sounds -> ../../../share/games/gloam-manor/sounds
lrwxrwxrwx $prog/README -> ../../../share/games/gloam-manor/README
lrwxrwxrwx $prog/credits.txt -> ../../../share/games/gloam-manor/credits.txt
lrwxrwxrwx $prog/manual.txt -> ../../../share/games/gloam-manor/manual.txt
-rw-r--r-- $data/README
-rw-r--r-- $data/credits.txt
-rw-r--r-- $data/manual.txt
-rw-r--r-- usr/share/applications/$app_id.desktop
-rw-r--r-- usr/share/icons/hicolor/scalable/apps/$app_id.svg
-rw-r--r-- usr/share/metainfo/$app_id.metainfo.xml
-rw-r--r-- usr/share/man/man6/gloam-manor.6.gz
-rw-r--r-- usr/share/doc/gloam-manor/copyright
-rw-r--r-- usr/share/doc/gloam-manor/changelog.gz
EOF
grep -Eq "^-rw-r--r-- root/root \./usr/share/metainfo/[^/]+\.metainfo\.xml$" contents ||
  fail "no AppStream metadata in /usr/share/metainfo"
# Every minigame and every sound the build made is shipped, in the same place, but for the games
# of the authors' package: the minigame template and the testing game.
authors='^(extras|sounds)/(minigame_template|spooky_jumble)(/|$)'
(cd "$SRC_DIR" && find extras -type f) | grep -Ev "$authors" | sort >want.extras
sed -n "s|^-rw-r--r-- root/root \./$data/||p" contents | grep '^extras/' | sort >got.extras
assert_eq "$(cat want.extras)" "$(cat got.extras)" "minigames shipped"
if grep -E "$authors" contents; then fail "the authors' games are in the player's package"; fi
echo "ok: the template and the testing game are left to the authors' package"
(cd "$GAME_DIR" && find sounds -type f) | grep -Ev "$authors" | sort >want.sounds
sed -n "s|^-rw-r--r-- root/root \./$data/||p" contents | grep '^sounds/' | sort >got.sounds
assert_eq "$(cat want.sounds)" "$(cat got.sounds)" "sounds shipped"
[[ -s want.sounds ]] || fail "the build made no sounds"

echo "--- lintian and the metadata validators"
status=0
lintian --pedantic --display-info --fail-on error,warning "$deb" >lintian.out 2>&1 || status=$?
grep -v 'running with root privileges' lintian.out || true
[[ $status == 0 ]] || fail "lintian reports errors or warnings"
echo "ok: lintian: no errors or warnings"
# The notes and pedantic tags the package is known to carry, and why: the texts the game reads
# live beside its data, since the game opens them by relative paths; lib/ is the program's own
# library folder, searched first and shipped empty; the "spelling error" is where two of the
# program's messages meet in its string table; the compiler's .comment section is left by CPack's
# strip.
known="binary-has-unneeded-section package-contains-documentation-outside-usr-share-doc
package-contains-empty-directory repeated-path-segment spelling-error-in-binary"
new_tags=$(sed -nE 's/^[IP]: gloam-manor: ([a-z0-9-]+).*/\1/p' lintian.out | sort -u | grep -Fxv -f <(tr ' ' '\n' <<<"$known") || true)
[[ -z $new_tags ]] || fail "lintian tags new to the package: $new_tags"
echo "ok: lintian --pedantic: no tag beyond the known ones"
root=$SCRATCH/root
dpkg-deb -x "$deb" "$root"
# The program's own folder, where it looks for its texts and scripts, reaches the shared data.
for name in extras/dunk_the_fruit sounds/menu_move.opus README credits.txt manual.txt; do
  [[ -f $root/$prog/$name ]] || fail "$prog/$name does not lead to the installed file"
done
echo "ok: the program's folder reaches the installed data"
desktop=$root/usr/share/applications/$app_id.desktop
metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml
desktop-file-validate "$desktop" || fail "desktop entry"
assert_eq "Exec=/usr/games/gloam-manor" "$(grep '^Exec=' "$desktop")" "desktop entry's command"
grep -qx 'Categories=Game;.*' "$desktop" || fail "not in the Game category"
assert_eq "Icon=$app_id" "$(grep '^Icon=' "$desktop")" "desktop entry's icon"
appstreamcli validate --no-net "$metainfo" || fail "AppStream metadata"
# Stripped, the program still exports the bytecode that require() finds, and looks in lib/ first.
# Read whole first: grep -q leaving early would end nm by SIGPIPE, a failure under pipefail.
exports=$(nm -D --defined-only "$root/$prog/gloam-manor")
grep -q ' luaJIT_BC_gloam_manor$' <<<"$exports" ||
  fail "the installed program no longer exports its start module"
# shellcheck disable=SC2016 # $ORIGIN is the linker's, not the shell's
assert_eq '[$ORIGIN/lib/]' "$(readelf -d "$root/$prog/gloam-manor" | sed -nE 's/.*\((RUNPATH|RPATH)\).*: (.*)/\2/p')" "run path"

echo "--- the licence"
copyright=$root/usr/share/doc/gloam-manor/copyright
# Parsed as Debian's machine-readable format (by python3-debian, for the system's Python): every
# stanza, and the licence of each.
/usr/bin/python3 - "$copyright" "$SRC_DIR/LICENSE" >licences <<'PY' || fail "the copyright file does not parse: $(cat licences)"
import sys
from debian import copyright as dc
with open(sys.argv[1], encoding="utf-8") as f:
    c = dc.Copyright(f, strict=True)
assert c.header.format == "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/", c.header.format
texts = {p.license.synopsis: p.license.text for p in c.all_license_paragraphs()}
for p in c.all_files_paragraphs():
    lic = p.license
    assert lic.text or texts.get(lic.synopsis), "no text for " + lic.synopsis
    print(" ".join(p.files), "|", lic.synopsis, "|", p.copyright.splitlines()[0])
# The LICENSE file is the project's licence: the same words, its copyright line above them.
words = lambda t: " ".join(t.split())
with open(sys.argv[2], encoding="utf-8") as f:
    license_file = f.read()
project = c.find_files_paragraph("shell/globals.lua")
assert words(license_file).endswith(words(texts[project.license.synopsis])), "LICENSE differs"
assert words(license_file).startswith("Copyright (c) " + project.copyright), "LICENSE's copyright line"
PY
cat licences
assert_eq "$(printf '%s\n' \
  "* | Expat | 2026 The Gloam Manor authors" \
  "packaging/gloam-manor.metainfo.xml.in | FSFAP | 2026 The Gloam Manor authors")" "$(cat licences)" \
  "stanzas of the copyright file"
# dkjson, compiled into the program but no file of the source, has its notice in the header.
grep -Fq " Copyright (C) 2010-2021 David Heiko Kolf" "$copyright" || fail "dkjson's notice is missing"
# Every stanza names files of the source tree.
while read -r pattern; do
  compgen -G "$SRC_DIR/$pattern" >/dev/null || fail "the copyright file names $pattern, no file of the source"
done < <(sed -n 's/^Files: //p' "$copyright" | tr ' ' '\n')
echo "ok: the copyright file's stanzas name files of the source"
assert_eq "MIT" "$(sed -n 's:.*<project_license>\(.*\)</project_license>.*:\1:p' "$metainfo")" "AppStream project licence"

echo "--- hardening"
hardening-check --nocfprotection "$root/$prog/gloam-manor" || fail "the program is not hardened"
# The same, as the symbols and the program headers show it.
dyn=$(readelf -d "$root/$prog/gloam-manor")
grep -q 'BIND_NOW' <<<"$dyn" || fail "no immediate binding"
grep -q 'Flags:.* PIE' <<<"$dyn" || fail "not position-independent"
readelf -lW "$root/$prog/gloam-manor" | grep -q GNU_RELRO || fail "no RELRO segment"
symbols=$(nm -D "$root/$prog/gloam-manor")
grep -q ' U __stack_chk_fail' <<<"$symbols" || fail "no stack protector"
grep -Eq ' U __[a-z]+_chk(@|$)' <<<"$symbols" || fail "no fortified calls"
echo "ok: stack protector, fortified calls, PIE, RELRO, immediate binding"

echo "--- the version and date of the manual page and the metadata are the changelog's"
changelog=$SRC_DIR/packaging/changelog
version=$(dpkg-parsechangelog -l "$changelog" -S Version)
date=$(date -u -d "@$(dpkg-parsechangelog -l "$changelog" -S Timestamp)" +%F)
assert_eq "$version" "$(field Version)" "package version"
page=$(zcat "$root/usr/share/man/man6/gloam-manor.6.gz")
assert_eq ".TH GLOAM-MANOR 6 $date \"Gloam Manor $version\" \"Games Manual\"" "$(sed -n 1p <<<"$page")" "manual page heading"
for section in NAME SYNOPSIS DESCRIPTION FILES ENVIRONMENT "EXIT STATUS" BUGS AUTHORS "SEE ALSO"; do
  grep -Fxq ".SH $section" <<<"$page" || fail "the manual page has no $section"
done
for word in house.json errors.log GLOAM_MANOR_HOUSE_URL XDG_DATA_HOME "BR spd-say (1)" "BR speech-dispatcher (1)"; do
  grep -Fq -- "$word" <<<"$page" || fail "the manual page does not mention $word"
done
echo "ok: the manual page's sections"
# Every changelog entry is a release, newest first, each with its description.
versions=$(sed -nE 's/^gloam-manor \(([^)]+)\).*/\1/p' "$changelog")
assert_eq "$versions" "$(sed -n 's:.*<release version="\([^"]*\)".*:\1:p' "$metainfo")" "releases"
assert_eq "$(wc -l <<<"$versions")" "$(sed -n '/<releases>/,/<\/releases>/p' "$metainfo" | grep -c '<description>')" \
  "release descriptions"
grep -Fq "<release version=\"$version\" date=\"$date\">" "$metainfo" || fail "the newest release's date"
# One set of keywords, in the desktop entry and the metadata.
assert_eq "$(sed -n 's/^Keywords=//p' "$desktop" | tr ';' '\n' | grep -v '^$')" \
  "$(sed -n 's:.*<keyword>\(.*\)</keyword>.*:\1:p' "$metainfo")" "keywords"
assert_eq "$app_id" "$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$metainfo")" "component id"
assert_eq "$app_id.desktop" "$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")" "launchable"
assert_eq gloam-manor "$(sed -n 's:.*<binary>\(.*\)</binary>.*:\1:p' "$metainfo")" "provided command"
grep -Eq '<content_attribute id="social-info">(mild|moderate|intense)</content_attribute>' "$metainfo" ||
  fail "the content rating does not tell that the game contacts its maker's server"
grep -Eq '<content_attribute id="money-purchasing">(mild|intense)</content_attribute>' "$metainfo" ||
  fail "the content rating does not tell of the store page"
echo "ok: content rating"

echo "--- the unpacked launcher, from a read-only folder, with a fresh home"
launcher=$root/usr/games/gloam-manor
elsewhere=$SCRATCH/elsewhere
mkdir "$elsewhere"
chmod -R a-w "$root" "$elsewhere"
on_exit "chmod -R u+w '$root' '$elsewhere'"
# Root writes through any permission bits; without these capabilities it is held to them too.
as_player=()
if [[ $(id -u) == 0 ]]; then
  drop=(setpriv "--bounding-set=-dac_override,-dac_read_search,-fowner")
  if "${drop[@]}" true 2>/dev/null; then
    as_player=("${drop[@]}")
  else
    echo "note: root cannot drop its capabilities here: only the search for stray logs below holds"
  fi
fi
if [[ $(id -u) != 0 || ${#as_player[@]} -gt 0 ]]; then
  for dir in "$elsewhere" "$root/$data" "$root/$data/extras"; do
    if "${as_player[@]}" touch "$dir/probe" 2>/dev/null; then fail "$dir is writable for the game"; fi
  done
  echo "ok: the working folder and the installed tree are read-only for the game"
fi
folder="$HOME/.local/share/3QX Solutions/Gloam Manor"
[[ ! -e $HOME/.local ]] || fail "the fresh home already has .local"

# children PID: the processes whose parent is PID.
children() {
  local f stat
  for f in /proc/[0-9]*/stat; do
    { read -r stat <"$f"; } 2>/dev/null || continue
    stat=${stat##*) }
    read -r _ ppid _ <<<"$stat"
    [[ $ppid == "$1" ]] && printf '%s\n' "$(basename "$(dirname "$f")")"
  done
  return 0
}
# game_of PID: wait for the game started by the launcher PID; print its PID.
game_of() {
  local i p
  for ((i = 0; i < 200; i++)); do
    for p in $(children "$1"); do
      [[ $(readlink "/proc/$p/exe" 2>/dev/null) == "$root/$prog/gloam-manor" ]] && { supervised "$p"; return 0; }
    done
    sleep 0.05
  done
  fail "the launcher (PID $1) started no game"
}
saved_at() { stat -c %.9Y "$folder/house.json" 2>/dev/null || echo none; }
# house_saved SINCE: the game has saved its house after SINCE, just before the logo, and the logo
# is heard (which it is from the first rest of the loop that listens for keys).
house_saved() {
  local i
  for ((i = 0; i < 400; i++)); do
    [[ $(saved_at) != "$1" ]] && { wait_heard 10 >/dev/null; return 0; }
    sleep 0.05
  done
  fail "the game did not save its house within 20 s"
}
# launch [ARGS...]: start the unpacked launcher from the read-only folder; find the game's window.
launch() {
  local before
  before=$(saved_at)
  forget_spoken
  cd "$elsewhere"
  start_program "${as_player[@]}" "$launcher" "$@"
  game=$(game_of "$(program_pid)")
  find_window "$game" >/dev/null || fail "the game opened no window"
  house_saved "$before"
}
# quit: Escape in the main menu ends the game with status 0, and the launcher reports nothing.
quit() {
  quit_game
  if grep -F "gloam-manor: " "$PROGRAM_ERR"; then fail "the launcher reported a problem"; fi
}
# logs: every errors.log in the scratch folder: the home, the working folder, the unpacked tree.
logs() { find "$SCRATCH" -name errors.log | sort; }

echo "--- first start: the data folder is made, the logo sounds, the menus speak"
launch "two words" "" --option
# The launcher passes every argument on unchanged.
assert_eq "$(printf '%s\n' "$root/$prog/gloam-manor" "two words" "" --option)" \
  "$(tr '\0' '\n' <"/proc/$game/cmdline")" "the game's command line"
assert_eq "$folder" "$(readlink "/proc/$game/cwd")" "the game's working folder"
record_start logo.wav
sleep 1
record_stop
assert_between -60 0 "$(sound_level logo.wav)" "logo level (dB)"
to_main_menu
# A room: its walk-in sound plays.
forget_spoken; tap Return
wait_spoken_line "$room_intro"
wait_spoken_line porch
record_start walkin.wav
forget_spoken; tap Return
wait_spoken_line "$list_intro" 20
record_stop
assert_between -50 0 "$(sound_level walkin.wav)" "level while entering the porch (dB)"
# An installed minigame is listed, and its learn-sounds menu lists its sounds.
wait_spoken_line "dunk the fruit"
forget_spoken; tap Return
wait_spoken_line "$game_intro"
forget_spoken; tap Down
wait_spoken_line "learn sounds"
forget_spoken; tap Return
wait_spoken_line "$learn_intro" 15
wait_spoken_match "^($(cd "$SRC_DIR/sounds/dunk_the_fruit" && printf '%s\n' *.sh | sed 's/\.sh$//; s/-/ /g' | paste -sd '|'))\$" 10 ||
  fail "no sound of dunk_the_fruit listed"
echo "ok: a sound of dunk_the_fruit is listed"
forget_spoken; tap Escape
wait_spoken_line "$game_intro"
leave_game_menu
# The player's instructions, read from the working folder.
forget_spoken; tap Down Down Down
wait_spoken_line "Read instructions"
forget_spoken; tap Return
wait_spoken_line "$help" 15
wait_spoken_line "$(grep -v '^$' "$root/$data/README" | sed -n 1p | sed 's/3QX/3 Q X/g')"
tap Return
wait_spoken_line "$main_intro"
quit
assert_eq "$folder/errors.log" "$(logs)" "where errors.log is"
grep -Fq "Resources path: $root/$prog/" "$folder/errors.log" || fail "not run from the unpacked tree: $(head -3 "$folder/errors.log")"
if grep -Fq "ERR: " "$folder/errors.log"; then fail "errors: $(cat "$folder/errors.log")"; fi
[[ -f $folder/house.json ]] || fail "no house.json beside the log"
for name in README credits.txt manual.txt; do
  assert_eq "$root/$data/$name" "$(readlink "$folder/$name")" "link to $name"
done
assert_eq "$root/$data/extras/dunk_the_fruit" "$(readlink "$folder/extras/dunk_the_fruit")" "link to a minigame"
assert_eq "$root/$data/sounds/dunk_the_fruit" "$(readlink "$folder/sounds/dunk_the_fruit")" "link to a game's sounds"

echo "--- second start in a row, XDG_DATA_HOME unset: the same folder"
links_before=$(cd "$folder" && find . -type l -printf '%p %l\n' | sort)
data_home=$XDG_DATA_HOME
unset XDG_DATA_HOME
launch
to_main_menu
quit
export XDG_DATA_HOME=$data_home
assert_eq "$links_before" "$(cd "$folder" && find . -type l -printf '%p %l\n' | sort)" "links after the second start"
assert_eq "$folder/errors.log" "$(logs)" "where errors.log is"

echo "--- an upgrade removes a minigame and its sounds, and adds another"
chmod u+w "$root/$data/extras" "$root/$data/sounds"
rm "$root/$data/extras/dunk_the_fruit"
rm -r "$root/$data/sounds/dunk_the_fruit"
echo 'function run_game_new_game() end' >"$root/$data/extras/new_game"
chmod a-w "$root/$data/extras" "$root/$data/sounds"
launch
to_main_menu
forget_spoken; tap Return
wait_spoken_line "$room_intro"
wait_spoken_line porch
forget_spoken; tap Return
wait_spoken_line "$list_intro" 20
# The porch's only other game is a testing game: nothing of the porch is left to play.
wait_spoken_line "$no_games"
forget_spoken; tap Escape
wait_spoken_line "$room_intro"
forget_spoken; tap Escape
wait_spoken_line "$main_intro"
quit
[[ ! -e $folder/extras/dunk_the_fruit && ! -L $folder/extras/dunk_the_fruit ]] || fail "the removed minigame is still linked"
[[ ! -L $folder/sounds/dunk_the_fruit ]] || fail "the removed sounds are still linked"
assert_eq "$root/$data/extras/new_game" "$(readlink "$folder/extras/new_game")" "link to the added minigame"
if grep -Fq "ERR: " "$folder/errors.log"; then fail "errors: $(cat "$folder/errors.log")"; fi

echo "--- the player's own minigame wins; its failure is told, and reported with the log's place"
echo 'function run_game_dunk_the_fruit() error("the ghost ate the fruit") end' >"$folder/extras/dunk_the_fruit"
launch
to_main_menu
forget_spoken; tap Return
wait_spoken_line "$room_intro"
forget_spoken; tap Return
wait_spoken_line "$list_intro" 20
wait_spoken_line "dunk the fruit"
forget_spoken; tap Return
wait_spoken_line "$game_intro"
wait_spoken_line Play
forget_spoken; tap Return
# The failing game is told and its menu comes back; the launcher reports the log at the end.
wait_spoken_line "The game dunk the fruit stopped because of an error." 20
wait_spoken_line "$game_intro" 20
leave_game_menu
quit_game
grep -Fq "the ghost ate the fruit" "$folder/errors.log" || fail "the error is not logged: $(cat "$folder/errors.log")"
assert_eq "gloam-manor: the game ended with a problem; its log is $folder/errors.log" \
  "$(grep -F "gloam-manor: " "$PROGRAM_ERR")" "the launcher's report"
[[ -f $folder/extras/dunk_the_fruit && ! -L $folder/extras/dunk_the_fruit ]] || fail "the player's minigame was replaced"
rm "$folder/extras/dunk_the_fruit"

echo "--- a game killed: the launcher passes its status on and tells where the log is"
launch
kill -KILL "$game"
st=$(wait_exit 20) || fail "the launcher did not end after its game was killed"
assert_eq 137 "$st" "exit status of a killed game"
assert_eq "gloam-manor: the game ended with a problem; its log is $folder/errors.log" \
  "$(grep -F "gloam-manor: " "$PROGRAM_ERR")" "the launcher's report"

echo "--- a second game while the first runs gets a folder of its own"
launch
to_main_menu
first_game=$game
forget_spoken
"${as_player[@]}" "$launcher" >second.out 2>&1 </dev/null &
second=$!
on_exit "_stop_pid $second"
second_game=$(game_of "$second")
assert_eq "$folder/instance-2" "$(readlink "/proc/$second_game/cwd")" "the second game's working folder"
find_window "$second_game" >/dev/null || fail "the second game opened no window"
to_main_menu
forget_spoken; tap Escape
wait_spoken_line "$quit_question"
forget_spoken; tap Return
wait "$second" || fail "the second game ended with status $?"
# The first game goes on, in its own folder and with its own log.
find_window "$first_game" >/dev/null
forget_spoken; tap Down
wait_spoken_line "Linear play all games"
forget_spoken; tap Up
wait_spoken_line "Single game play"
quit
assert_eq "$(printf '%s\n' "$folder/errors.log" "$folder/instance-2/errors.log")" "$(logs)" "where the logs are"
head -c 16 "$folder/errors.log" | grep -q '^Resources path' || fail "the first game's log was overwritten"
[[ $(tr -d '\0' <"$folder/errors.log" | wc -c) == $(wc -c <"$folder/errors.log") ]] ||
  fail "the first game's log has holes"

echo "--- when the game cannot start, the launcher says why, aloud too, and ends with a status not 0"
# cannot_start DATA_HOME SENTENCE [ENV...]: the launcher, run with XDG_DATA_HOME=DATA_HOME (and
# ENV), ends by itself with a status other than 0 after saying SENTENCE on standard error and
# aloud.
cannot_start() {
  local data_home=$1 sentence=$2 st=0
  shift 2
  forget_spoken
  timeout 60 "${as_player[@]}" env XDG_DATA_HOME="$data_home" "$@" "$launcher" </dev/null \
    >failed.out 2>failed.err || st=$?
  [[ $st != 0 && $st != 124 ]] || fail "status $st: the launcher did not fail by itself [$(cat failed.err)]"
  grep -Fxq -- "gloam-manor: $sentence" failed.err || fail "standard error lacks [$sentence]: $(cat failed.err)"
  echo "ok: status $st, and on standard error: $sentence"
  wait_spoken_line "$sentence"
}
if [[ $(id -u) != 0 || ${#as_player[@]} -gt 0 ]]; then
  mkdir "$SCRATCH/locked"
  chmod a-w "$SCRATCH/locked"
  cannot_start "$SCRATCH/locked" \
    "Gloam Manor cannot start because its folder $SCRATCH/locked/3QX Solutions/Gloam Manor could not be made; make $SCRATCH/locked writable for you and start the game again."
  mkdir -p "$SCRATCH/read-only/3QX Solutions/Gloam Manor"
  chmod a-w "$SCRATCH/read-only/3QX Solutions/Gloam Manor"
  cannot_start "$SCRATCH/read-only" \
    "Gloam Manor cannot start because its folder $SCRATCH/read-only/3QX Solutions/Gloam Manor cannot be written to; make it writable for you and start the game again."
  [[ -z $(ls -A "$SCRATCH/read-only/3QX Solutions/Gloam Manor") ]] || fail "the launcher left something in the read-only folder"
fi
mkdir -p "$SCRATCH/filed/3QX Solutions"
echo "not a folder" >"$SCRATCH/filed/3QX Solutions/Gloam Manor"
cannot_start "$SCRATCH/filed" \
  "Gloam Manor cannot start because $SCRATCH/filed/3QX Solutions/Gloam Manor is a file where its folder should be; move that file away and start the game again."
# The program says itself why it cannot run (here: no display), aloud too, and the launcher adds
# where its log is, on standard error only; it does not wait for speech.
forget_spoken
t0=$(now)
st=0
timeout 60 "${as_player[@]}" env XDG_DATA_HOME="$SCRATCH/no-display" DISPLAY= "$launcher" \
  </dev/null >failed.out 2>failed.err || st=$?
echo "figure: the launcher ended $(since "$t0") s after it started"
assert_eq 1 "$st" "the launcher's status when the game cannot run"
grep -Fxq "gloam-manor: Gloam Manor did not start; the reason is written in $SCRATCH/no-display/3QX Solutions/Gloam Manor/errors.log." \
  failed.err || fail "standard error lacks where the log is: $(cat failed.err)"
grep -Fxq "Gloam Manor cannot run: there is no graphical display to open its window on (DISPLAY is not set). Start it from a desktop session." \
  failed.err || fail "standard error lacks the program's reason: $(cat failed.err)"
assert_eq 2 "$(wc -l <failed.err)" "lines on standard error"
grep -Fxq "Gloam Manor cannot run: there is no graphical display to open its window on (DISPLAY is not set). Start it from a desktop session." \
  "$SCRATCH/no-display/3QX Solutions/Gloam Manor/errors.log" || fail "the program's reason is not in its log"
wait_spoken_prefix "Gloam Manor cannot run: there is no graphical display"
# A FIFO where the log goes holds neither the game nor the launcher, which reads only a file.
mkdir -p "$SCRATCH/fifo-log/3QX Solutions/Gloam Manor"
mkfifo "$SCRATCH/fifo-log/3QX Solutions/Gloam Manor/errors.log"
st=0
timeout 60 "${as_player[@]}" env XDG_DATA_HOME="$SCRATCH/fifo-log" DISPLAY= "$launcher" \
  </dev/null >failed.out 2>failed.err || st=$?
assert_eq 1 "$st" "the launcher's status with a FIFO for its log, when the game cannot run"
grep -Fxq "errors.log is a FIFO, not a regular file; nothing is logged." failed.err ||
  fail "standard error lacks why nothing is logged: $(cat failed.err)"
# The launcher alone, without the game beside it.
mkdir "$SCRATCH/lone"
cp "$launcher" "$SCRATCH/lone/gloam-manor"
launcher_installed=$launcher
launcher=$SCRATCH/lone/gloam-manor
cannot_start "$SCRATCH/lone-data" \
  "Gloam Manor cannot start because it is not installed beside its launcher in $SCRATCH/lone; reinstall the gloam-manor package."
# With no speech service running, the launcher says it on standard error only: it starts none
# (one that cannot speak would stay behind) and waits for none.
st=0
timeout 60 "${as_player[@]}" env XDG_DATA_HOME="$SCRATCH/lone-data" \
  SPEECHD_ADDRESS="unix_socket:$SCRATCH/no-speech.sock" "$launcher" </dev/null >failed.out 2>failed.err || st=$?
assert_eq 127 "$st" "the lone launcher's status without speech"
grep -Fq "reinstall the gloam-manor package" failed.err || fail "standard error lacks why: $(cat failed.err)"
[[ ! -e $SCRATCH/no-speech.sock ]] || fail "the launcher started a speech service"
if pgrep -f -- "$SCRATCH/no-speech.sock" >/dev/null; then fail "a speech service was left running"; fi
echo "ok: no speech service started or left running"
launcher=$launcher_installed

if [[ $(id -u) != 0 || ${#as_player[@]} -gt 0 ]]; then
  echo "--- a read-only folder that holds a saved house: the game plays, and says once that progress is not saved"
  chmod a-w "$folder"
  on_exit "chmod u+w '$folder'"
  saved_before=$(saved_at)
  forget_spoken
  cd "$elsewhere"
  start_program "${as_player[@]}" "$launcher"
  game=$(game_of "$(program_pid)")
  find_window "$game" >/dev/null || fail "the game opened no window"
  read_only="Gloam Manor can be played, but progress cannot be saved, because its folder $folder is read-only."
  wait_spoken_line "$read_only"
  wait_heard 10 >/dev/null
  to_main_menu
  assert_eq 1 "$(grep -Fxc -- "$read_only" "$RIG_SPOKEN")" "times the player is told"
  forget_spoken; tap Down
  wait_spoken_line "Linear play all games"
  forget_spoken; tap Up
  wait_spoken_line "Single game play"
  quit_game
  not_spoken_line "$read_only"
  assert_eq "gloam-manor: $read_only" "$(grep -F "gloam-manor: " "$PROGRAM_ERR")" "the launcher's words on standard error"
  assert_eq "$saved_before" "$(saved_at)" "the saved house's time"
fi
