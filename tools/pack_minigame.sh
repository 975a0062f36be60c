#!/usr/bin/env bash
# Packs one minigame into a single file that any player can add to their game:
#
#   tools/pack_minigame.sh GAME --version V [--author NAME] [--description TEXT] [--sounds DIR]
#                          [-o FILE]
#
# GAME is a game's name (cobweb sweep, cobweb_sweep) found in this source tree's extras/ and then
# in the game folder's, or the path of a game file. The game is checked (it loads, it defines
# run_game_<id>; its id is lower-case letters, digits and "_"), and so are its built sounds
# (--sounds DIR, else sounds/<id>/ beside the game's extras/ folder when there is one, as in an
# author's own folder, else the game folder's sounds/<id>/: Ogg Opus files with safe names; when
# the source tree has recipes for the game, only the sounds they make, so a renamed recipe's old
# file is left out).
# The file written, <id>.gloamgame in the current folder unless -o names another, is a
# gzip-compressed tar archive of manifest.json, game.lua, sounds/ and the game's own translation
# catalogs (locale/<language>/LC_MESSAGES/<id>.mo beside the game's file). The manifest gives the
# game's name, id, version (numbers and dots: 1, 1.2, 1.2.3; a newer one replaces an older one a
# player has), author and description, and the namespace and kit versions the game needs, which
# are the ones it was checked against. A player adds the file by putting it in the game's data
# folder, or with gloam-manor FILE (docs/minigames.md, "Sharing a game").
#
# GLOAM_MANOR_GAME_DIR names the game folder (default out/game of this tree, or the installed
# game for the author's tools), TQX_HOST the script host. Exit status 0 when packed, 1 when a check
# failed (each failure is said), 2 on bad usage.
set -euo pipefail
me=$(basename "$0")
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/.." && pwd)
usage() {
  echo "usage: $me GAME --version V [--author NAME] [--description TEXT] [--sounds DIR] [-o FILE]" >&2
  exit 2
}
[[ $# -ge 1 && -n $1 ]] || usage
game=$1
shift
version="" author="" description="" out="" sounds=""
while [[ $# -gt 0 ]]; do
  case $1 in
    --version) [[ $# -ge 2 ]] || usage; version=$2; shift 2 ;;
    --author) [[ $# -ge 2 ]] || usage; author=$2; shift 2 ;;
    --description) [[ $# -ge 2 ]] || usage; description=$2; shift 2 ;;
    --sounds) [[ $# -ge 2 ]] || usage; sounds=$2; shift 2 ;;
    -o) [[ $# -ge 2 ]] || usage; out=$2; shift 2 ;;
    *) usage ;;
  esac
done
[[ -n $version ]] || { echo "$me: give the game's version with --version (1, 1.2, 1.2.3)" >&2; exit 2; }

dir=${GLOAM_MANOR_GAME_DIR:-$src/out/game}
host=${TQX_HOST:-$src/out/game/tqx-host}
[[ -x $host ]] || { echo "$me: no script host at $host: build first, or set TQX_HOST" >&2; exit 2; }

failed=0
problem() {
  echo "$me: $*" >&2
  failed=1
}

# The game's file: a path, or a name in the source tree's extras/, then the game folder's.
if [[ $game == */* ]]; then
  file=$game
  name=${game##*/}
else
  name=$game
  file=""
  for folder in "$src/extras" "$dir/extras"; do
    for candidate in "$folder/$game" "$folder/${game// /_}"; do
      if [[ -z $file && -f $candidate ]]; then file=$candidate; fi
    done
  done
fi
[[ -n $file && -f $file ]] || { echo "$me: no game file for $game" >&2; exit 1; }
id=${name// /_}
spoken=${name//_/ }
if ! [[ $id =~ ^[a-z0-9_]+$ && ${#id} -le 40 ]]; then
  echo "$me: the game's id \"$id\" must be lower-case letters, digits and \"_\" (at most 40)" >&2
  exit 1
fi
if ! [[ $version =~ ^[0-9]+(\.[0-9]+)*$ && ${#version} -le 20 ]]; then
  echo "$me: the version \"$version\" must be numbers and dots, such as 1.2" >&2
  exit 1
fi
[[ $(stat -c %s "$file") -le $((2 * 1024 * 1024)) ]] || problem "the game file is over 2 MiB"

kit_folder=$src/extras
[[ -d $kit_folder/kit ]] || kit_folder=$dir/extras
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/game" "$work/game/sounds"
cp "$file" "$work/game/game.lua"

# The sounds: what the recipes make, when the tree has recipes for the game; else every file.
if [[ -n $sounds && ! -d $sounds ]]; then
  echo "$me: no sounds folder $sounds" >&2
  exit 1
fi
if [[ -z $sounds ]]; then
  beside=$(cd "$(dirname "$file")" && pwd)
  if [[ ${beside##*/} == extras && -d $beside/../sounds/$id ]]; then
    sounds=$beside/../sounds/$id
  else
    sounds=$dir/sounds/$id
  fi
fi
recipes=$src/sounds/$id
count=0
if [[ -d $sounds ]]; then
  for f in "$sounds"/*; do
    [[ -e $f ]] || continue
    base=${f##*/}
    stem=${base%.*}
    if [[ -d $recipes && ! -f $recipes/$stem.sh ]]; then
      echo "$me: left out $base: no recipe makes it (an old file of a renamed recipe?)" >&2
      continue
    fi
    if [[ -L $f || ! -f $f ]]; then problem "$base is not a plain file"; continue; fi
    if ! [[ $base =~ ^[A-Za-z0-9_][A-Za-z0-9_.-]*$ && ${#base} -le 100 ]]; then
      problem "the sound name $base may hold only letters, digits, \"_\", \"-\" and \".\""
      continue
    fi
    codec=$(ffprobe -v error -select_streams a:0 -show_entries stream=codec_name -of csv=p=0 "$f" 2>/dev/null || true)
    if [[ $codec != opus ]]; then problem "$base is not an Ogg Opus sound (it reads as \"${codec:-no audio}\")"; continue; fi
    cp "$f" "$work/game/sounds/$base"
    count=$((count + 1))
  done
fi
if [[ -d $recipes ]]; then
  for r in "$recipes"/*.sh; do
    [[ -e $r ]] || continue
    stem=${r##*/}
    stem=${stem%.sh}
    [[ -f $sounds/$stem.opus ]] || problem "the recipe $stem.sh has no built sound $sounds/$stem.opus: build first"
  done
fi

# The game's own catalogs (kit.catalog), from the locale/ folder beside the game's file:
# locale/<language>/LC_MESSAGES/<id>.mo, each a compiled gettext catalog.
catalogs=0
locale=$(cd "$(dirname "$file")" && pwd)/locale
if [[ -d $locale ]]; then
  for mo in "$locale"/*/LC_MESSAGES/"$id".mo; do
    [[ -e $mo ]] || continue
    language=${mo#"$locale"/}
    language=${language%%/*}
    if ! [[ $language =~ ^[A-Za-z0-9_][A-Za-z0-9_@.-]*$ && ${#language} -le 32 ]]; then
      problem "the catalog folder $language is no language name"
      continue
    fi
    if [[ -L $mo || ! -f $mo ]]; then problem "$language/LC_MESSAGES/$id.mo is not a plain file"; continue; fi
    if [[ $(stat -c %s "$mo") -gt $((1024 * 1024)) ]]; then problem "$language/LC_MESSAGES/$id.mo is over 1 MiB"; continue; fi
    # A compiled catalog starts with its magic number, in either byte order.
    magic=$(head -c 4 "$mo" | od -An -tx1 | tr -d ' \n')
    if [[ $magic != de120495 && $magic != 950412de ]]; then
      problem "$language/LC_MESSAGES/$id.mo is not a compiled catalog (msgfmt makes one)"
      continue
    fi
    mkdir -p "$work/game/locale/$language/LC_MESSAGES"
    cp "$mo" "$work/game/locale/$language/LC_MESSAGES/$id.mo"
    catalogs=$((catalogs + 1))
  done
fi
contents=(manifest.json game.lua sounds)
((catalogs == 0)) || contents+=(locale)

if ! (cd "$dir" && "$host" "$here/pack_minigame.lua" "$file" "$id" "$spoken" "$version" \
  "$author" "$description" "$kit_folder" "$work/game/manifest.json" >"$work/needs" 2>"$work/err"); then
  problem "$(cat "$work/err")"
fi
[[ $failed -eq 0 ]] || { echo "$me: $spoken was not packed" >&2; exit 1; }

out=${out:-$id.gloamgame}
# The same game always packs to the same bytes: names sorted, no owners, no times.
tar --format=ustar --sort=name --owner=0 --group=0 --numeric-owner --mtime=@0 \
  -C "$work/game" -cf - "${contents[@]}" | gzip -9n >"$out.new"
mv -f "$out.new" "$out"
held="$count sounds"
((catalogs == 0)) || held+=", $catalogs catalogs"
echo "packed $spoken $version ($held, $(cat "$work/needs")) into $out"
