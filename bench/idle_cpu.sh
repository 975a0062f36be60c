#!/usr/bin/env bash
# CPU of the whole gloam-manor process waiting in the main menu, beside a bare Allegro program
# with a voice attached and nothing playing: once while the menu music plays, and once with the
# menu silent (the music file left out, as after the music has ended), measured after a few
# seconds of silence; the silent menu also without the large-print view. Needs the test services:
#
#   tests/rig/with-services.sh bench/idle_cpu.sh [BUILD_DIR] [SECONDS]
# In the suite: 1
set -euo pipefail
cd "$(dirname "$0")/.."
SRC_DIR=$PWD
out=$(cd "${1:-out}" && pwd)
secs=${2:-30}
export SRC_DIR GAME_DIR=$out/game GLOAM_MANOR=$out/game/gloam-manor
source tests/e2e/lib.sh
bare=$(mktemp -d)/bare_allegro
gcc -O2 -o "$bare" "$SRC_DIR/bench/bare_allegro.c" \
  $(pkg-config --cflags --libs allegro-5 allegro_audio-5)

# cpu PID SECONDS: percent of one core that PID and all its threads used over SECONDS.
cpu() {
  local a b
  a=$(awk '{ print $14 + $15 }' "/proc/$1/stat")
  sleep "$2"
  b=$(awk '{ print $14 + $15 }' "/proc/$1/stat")
  awk -v a="$a" -v b="$b" -v s="$2" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.2f", (b - a) / hz / s * 100 }'
}

in_menu() { # in_menu LABEL [SOUND...]: the game in its main menu with the named sounds only
  local label=$1
  shift
  game_folder "$@"
  house_offline
  start_game
  to_main_menu >/dev/null
  sleep 5
  local pid figure
  pid=$(program_pid)
  figure=$(cpu "$pid" "$secs") || true
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "the game ended during the measurement; its last words:" >&2
    tail -n 5 "$PROGRAM_ERR" errors.log >&2
    fail "no figure for $label"
  fi
  echo "gloam-manor in the main menu, $label: $figure % of a core over $secs s"
  quit_game >/dev/null
}
in_menu "music playing" 3qx_logo.opus menu_music.opus menu_move.opus menu_select.opus
in_menu "silent (no music)" 3qx_logo.opus menu_move.opus menu_select.opus
# The same silent menu without the large-print view: a font that does not exist leaves the window
# blank, as without the view.
GLOAM_MANOR_FONT=/nonexistent/font.ttf in_menu "silent, without the large-print view" \
  3qx_logo.opus menu_move.opus menu_select.opus
"$bare" voice $((secs + 2)) >/dev/null &
pid=$!
sleep 1
echo "anchor, bare Allegro program with a voice attached, nothing playing: $(cpu "$pid" "$secs") % of a core over $secs s"
wait "$pid"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
