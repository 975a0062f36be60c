#!/usr/bin/env bash
# The game's figures side by side with their anchors in one table: the Python peer, the game's own
# offline start, a menu's Down, the goals. Runs the other benchmarks in one go and reads what they
# print; each one's whole output comes first. Needs the test services:
#
#   tests/rig/with-services.sh bench/side_by_side.sh [BUILD_DIR] [RUNS]
# In the suite: 1
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(cd "${1:-out}" && pwd)
runs=${2:-8}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# run NAME COMMAND...: runs one benchmark, shows its output, keeps it as $work/NAME.
run() {
  local name=$1
  shift
  echo "=== $name"
  "$@" 2>&1 | grep -v '^rig: ' | tee "$work/$name"
}
run peer bash bench/python_peer.sh "$out" "$runs"
run logo bash bench/logo_start.sh "$out" "$runs"
run keys bash bench/input_latency.sh "$out" "$((runs * 3))" 5
run menu bash bench/menu_latency.sh "$out" "$((runs * 3))"
run idle bash bench/idle_cpu.sh "$out" "$((runs < 5 ? 3 : 10))"
run memory "$out/bench_load_memory" "$((runs < 5 ? 60 : 600))"

# The peer's own idle CPU, as idle_cpu.sh measures the game's, when it can run.
peer_idle=
if /usr/bin/python3 -c 'import pygame, speechd' >/dev/null 2>&1; then
  export SRC_DIR=$PWD GAME_DIR=$out/game GLOAM_MANOR=$out/game/gloam-manor
  # shellcheck source=/dev/null
  source tests/e2e/lib.sh
  game_folder
  start_program /usr/bin/python3 "$SRC_DIR/bench/peer/gloam_peer.py" sounds
  pid=$(program_pid)
  sleep 3
  a=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
  sleep "$((runs < 5 ? 3 : 10))"
  b=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
  peer_idle=$(awk -v a="$a" -v b="$b" -v s="$((runs < 5 ? 3 : 10))" -v hz="$(getconf CLK_TCK)" \
    'BEGIN { printf "%.2f", (b - a) / hz / s * 100 }')
  stop_program
fi

# figure FILE PATTERN [FIELD]: the number after "median" (or FIELD's) on the line matching PATTERN.
figure() {
  grep -F -m1 -- "$2" "$work/$1" | awk -v f="${3:-median}" '
    { for (i = 1; i < NF; i++) if ($i == f) { v = $(i + 1); sub(/[^0-9.].*$/, "", v); print v; exit } }'
}
# first_number FILE PATTERN: the first number on the line matching PATTERN after its text.
first_number() {
  grep -F -m1 -- "$2" "$work/$1" | sed "s/.*$(printf '%s' "$2" | sed 's/[][\.*^$/]/\\&/g')//" |
    grep -o -m1 '[0-9][0-9.]*' | head -1
}
row() {
  awk -v n="$1" -v g="$2" -v an="$3" -v a="$4" 'BEGIN {
    r = (g != "" && a != "" && a + 0 > 0) ? sprintf("%.2f", g / a) : "-"
    printf "| %-58s | %10s | %-22s | %10s | %5s |\n", n, g == "" ? "-" : g, an, a == "" ? "-" : a, r }'
}

echo
echo "Gloam Manor beside its anchors ($runs runs; load $(cut -d' ' -f1-3 /proc/loadavg))"
printf '| %-58s | %10s | %-22s | %10s | %5s |\n' metric game anchor value ratio
printf '|%s|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..58})" "$(printf -- '-%.0s' {1..12})" \
  "$(printf -- '-%.0s' {1..24})" "$(printf -- '-%.0s' {1..12})" "$(printf -- '-%.0s' {1..7})"
row "exec -> logo's first sound on the sink (ms)" \
  "$(figure logo "first sound, server unreachable")" "offline start" \
  "$(figure logo "first sound, server unreachable")"
row "exec -> first sound, server accepts and never answers (ms)" \
  "$(figure logo "first sound, server silent")" "offline start" \
  "$(figure logo "first sound, server unreachable")"
row "exec -> first item, Space from the window (ms; goal 0.8)" \
  "$(figure peer "start to the first item" game)" "Python peer" \
  "$(figure peer "start to the first item" peer)"
row "Space in the logo -> menu's first words (ms)" \
  "$(figure logo "Space in the logo to the menu's words, unreachable")" "-" ""
row "Down -> next item (ms)" "$(figure peer "Down to the next item" game)" "Python peer" \
  "$(figure peer "Down to the next item" peer)"
menu_down=$(figure menu "Down key to the next item at the module")
row "key -> game's answer, tight loop (ms)" "$(figure keys "tight loop: arrival")" \
  "Down in a menu" "$menu_down"
row "key -> game's answer, rest(0.005) loop (ms)" "$(figure keys "rest(0.005): arrival")" \
  "Down in a menu" "$menu_down"
row "key -> game's answer, rest(0.01) loop (ms)" "$(figure keys "rest(0.010): arrival")" \
  "Down in a menu" "$menu_down"
row "idle CPU in the menu, music playing (% of a core)" \
  "$(first_number idle "music playing:")" "Python peer" "$peer_idle"
row "idle CPU in the menu, silent (% of a core)" \
  "$(first_number idle "silent (no music):")" "bare Allegro" "$(first_number idle "nothing playing:")"
mem=$(grep -m1 "Ogg Opus 48 kHz, 3D" "$work/memory" | awk '{ print $(NF-3), $(NF-2) }')
row "3D load of a long file: peak MB (goal 1.5x kept)" "${mem#* }" "kept MB" "${mem% *}"
row "Enter -> next menu's first word (ms; goal 200)" \
  "$(figure menu "Enter key to the next menu's first word")" "goal" 200
row "Down with large print (ms)" "$menu_down" "large print off" \
  "$(figure menu "the same without the large-print view")"
