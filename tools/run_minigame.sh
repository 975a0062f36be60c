#!/usr/bin/env bash
# Runs one minigame directly, as the game runs it but without the logo and the menus:
#
#   tools/run_minigame.sh GAME
#
# GAME is a game's name (ring_toss, my_game), or the path of a game file (./my_game,
# ~/games/my_game). A name is looked for first in this source tree's extras/, so a game saved
# there runs at once, without a build, then in the game folder's extras/. The kit is read from
# the source tree too. The game folder is out/game of this source tree, where the build lays the
# game out with its sounds; GLOAM_MANOR_GAME_DIR names another. The game runs there, so its
# sounds are that folder's sounds/GAME/ (made by the build from the game's recipes). On leaving,
# the game's result is printed; a Lua error in the game goes to standard error with its
# traceback and the exit status is 1. A game that is not found, or bad usage, is one line on
# standard error and status 2.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
if [[ $# -ne 1 || -z $1 ]]; then
  echo "usage: $(basename "$0") GAME   (a game in extras/, or the path of a game file)" >&2
  exit 2
fi
game=$1
dir=${GLOAM_MANOR_GAME_DIR:-$src/out/game}
host=${TQX_HOST:-$src/out/game/tqx-host}
if [[ ! -x $host ]]; then
  echo "$(basename "$0"): no script host at $host: build first (cmake -S . -B out && cmake --build out)" >&2
  exit 2
fi
[[ -d $dir ]] || { echo "$(basename "$0"): no game folder $dir" >&2; exit 2; }
# A path names a file from where the command was given.
if [[ $game == */* ]]; then
  [[ -f $game ]] || { echo "$(basename "$0"): no game file $game" >&2; exit 2; }
  game=$(realpath "$game")
else
  # A name no extras/ holds (as it is, or with "_" for its spaces) is told in one line, like a
  # missing file.
  found=
  for f in "$src/extras/$game" "$src/extras/${game// /_}" "$dir/extras/$game" "$dir/extras/${game// /_}"; do
    [[ -f $f ]] && found=1
  done
  if [[ -z $found ]]; then
    echo "$(basename "$0"): no minigame $game in $src/extras or $dir/extras" >&2
    exit 2
  fi
fi
cd "$dir"
exec "$host" "$src/tools/run_minigame.lua" "$game" "$src/extras"
