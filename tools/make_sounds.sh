#!/usr/bin/env bash
# Makes a minigame's sounds from its recipes, as the build does, for an author without the
# source tree:
#
#   tools/make_sounds.sh RECIPES OUT
#
# Every RECIPES/NAME.sh (a bash script run as "NAME.sh OUT.opus", see sounds/README.md) becomes
# OUT/NAME.opus; OUT/*.opus files that no recipe makes any more (a renamed recipe's) are removed,
# so that learn sounds does not offer them. The recipes find the shared helpers as they do in the
# source tree, in ../lib/soundlib.sh from their own folder: when that is not there, they are run
# from a copy beside this tree's sounds/lib. Exit status 0 when every sound was made, 1 when a
# recipe failed, 2 on bad usage.
set -euo pipefail
me=$(basename "$0")
here=$(cd "$(dirname "$0")" && pwd)
[[ $# -eq 2 && -d $1 ]] || { echo "usage: $me RECIPES OUT" >&2; exit 2; }
recipes=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
lib=$here/../sounds/lib
run_from=$recipes
if [[ ! -f $recipes/../lib/soundlib.sh ]]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  mkdir "$work/recipes"
  ln -s "$lib" "$work/lib"
  cp "$recipes"/*.sh "$work/recipes/"
  run_from=$work/recipes
fi
status=0
made=0
for r in "$run_from"/*.sh; do
  [[ -e $r ]] || continue
  name=${r##*/}
  name=${name%.sh}
  if bash "$r" "$out/$name.opus"; then
    made=$((made + 1))
  else
    echo "$me: the recipe $name.sh failed" >&2
    status=1
  fi
done
for f in "$out"/*.opus; do
  [[ -e $f ]] || continue
  name=${f##*/}
  name=${name%.opus}
  if [[ ! -f $recipes/$name.sh ]]; then
    rm -f "$f"
    echo "$me: removed $name.opus: no recipe makes it now"
  fi
done
echo "made $made sounds in $out"
exit "$status"
