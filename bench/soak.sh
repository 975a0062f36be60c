#!/usr/bin/env bash
# A long session, as a player spends it: cycles of opening a game and playing it a moment, its
# learn-sounds menu, linear play ended with End, and the credits. Prints the game's resident
# memory after each cycle, and its growth over the first and the last cycles. Run under the
# test services:
#   tests/rig/with-services.sh bench/soak.sh [build-dir] [CYCLES]
# In the suite: 1
# CYCLES (or the second argument; default 47) sets the number of cycles; MEMORY_LOG, a file, gets "cycle seconds kB";
# SOAK_WRAP runs the game under a tool (SOAK_WRAP="heaptrack -o /tmp/soak" to see what it keeps).
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(cd "${1:-out}" && pwd)
export SRC_DIR=$PWD GAME_DIR=$out/game
export GLOAM_MANOR=$GAME_DIR/gloam-manor TQX_HOST=$GAME_DIR/tqx-host
[[ -x $GLOAM_MANOR ]] || { echo "build first: $GLOAM_MANOR is missing" >&2; exit 1; }
source tests/e2e/lib.sh
cycles=${2:-${CYCLES:-47}}
export PROGRAM_TIMEOUT=$((cycles * 60 + 120))

game_folder
cp -r "$GAME_DIR"/extras/. extras/
house_offline

linear_words="Linear play. Press End at any time to end the run."
# The credits are read from their first line (the maker's name spelt out for speech); the
# reader's help follows it on the first time only.
credits_first="Gloam Manor, brought to you by 3 Q X Solutions."

rss_kb() { awk '/^VmRSS:/ { print $2 }' /proc/"$1"/status; }

cycle() {
  # A game from its menu: Play, a few seconds of it with a key held as players hold them (the
  # key repeats), then Escape.
  to_game_menu 1 porch dunk_the_fruit
  forget_spoken; tap Return
  sleep 1
  hold Right 2
  forget_spoken; tap Escape
  wait_spoken_line "$game_intro" 20
  # Its sounds to learn: the first one played.
  forget_spoken; tap Down
  wait_spoken_line "learn sounds"
  forget_spoken; tap Return
  wait_spoken_line "$learn_intro" 10
  tap Return
  sleep 1
  forget_spoken; tap Escape
  wait_spoken_line "$game_intro" 10
  leave_game_menu
  # Linear play, ended with End once its first game has begun.
  forget_spoken; tap Down
  wait_spoken_line "Linear play all games"
  forget_spoken; tap Return
  wait_spoken_line "$linear_words" 10
  sleep 6
  forget_spoken; tap End
  wait_spoken_prefix "Linear play is over" 20
  wait_spoken_line "$main_intro" 20
  # The credits, read and closed.
  forget_spoken; tap Down Down Down Down
  wait_spoken_line Credits
  forget_spoken; tap Return
  wait_spoken_line "$credits_first" 15
  forget_spoken; tap Return
  wait_spoken_line "$main_intro" 15
  wait_spoken_line "Single game play"
}

if [[ -n ${SOAK_WRAP:-} ]]; then
  # shellcheck disable=SC2086
  start_program $SOAK_WRAP "$GLOAM_MANOR"
  find_window_named "^Gloam Manor$" >/dev/null || fail "the game opened no window"
  pid=$(xdotool getwindowpid "$PROGRAM_WINDOW")
else
  start_game
  pid=$(program_pid)
fi
to_main_menu
start=$(now)
first=$(rss_kb "$pid")
printf 'cycle 0: %d kB\n' "$first"
declare -a rss
for ((c = 1; c <= cycles; c++)); do
  cycle
  rss[c]=$(rss_kb "$pid")
  printf 'cycle %d: %d kB (%s s)\n' "$c" "${rss[c]}" "$(since "$start")"
  [[ -n ${MEMORY_LOG:-} ]] && printf '%d %s %d\n' "$c" "$(since "$start")" "${rss[c]}" >>"$MEMORY_LOG"
done
quarter=$(((cycles + 3) / 4))
printf 'resident memory: %d kB at the menu, %d kB after %d cycles (%s s): %+d kB\n' \
  "$first" "${rss[cycles]}" "$cycles" "$(since "$start")" $((rss[cycles] - first))
printf 'growth over cycles 1-%d: %+d kB; over cycles %d-%d: %+d kB\n' \
  "$quarter" $((rss[quarter] - rss[1])) $((cycles - quarter + 1)) "$cycles" \
  $((rss[cycles] - rss[cycles - quarter + 1]))
quit_game
