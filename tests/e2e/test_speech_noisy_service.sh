#!/usr/bin/env bash
# A speech service's noise costs the game a bounded time: one that answers but never reports a
# text said holds a run of linear play for one text's bound, not for every text's; one that sends
# reports without end leaves the menu answering, the game idle at a small share of a core, and
# Escape ending it.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"

linear_words="Linear play. Press End at any time to end the run."
game_words="The speaker game begins."

# noisy_speech MODE: the service of noisy_speech_service.lua, recording into RIG_SPOKEN.
noisy_speech() {
  local sock=$SCRATCH/noisy.sock pid i
  luajit "$SRC_DIR/tests/e2e/noisy_speech_service.lua" "$1" "$sock" "$RIG_SPOKEN" \
    </dev/null >"$SCRATCH/noisy.log" 2>&1 &
  pid=$!
  on_exit "_stop_pid $pid"
  for ((i = 0; i < 200; i++)); do
    socket_listening "$sock" && break
    sleep 0.05
  done
  socket_listening "$sock" || fail "the noisy speech service did not start: $(cat "$SCRATCH/noisy.log")"
  export SPEECHD_ADDRESS=unix_socket:$sock
}

# said_at TEXT: when the service was sent TEXT (seconds since the epoch).
said_at() { awk -v t="$1" '{ s = $1; sub(/^[^ ]* /, "") } $0 == t { print s; exit }' "$RIG_SPOKEN.times"; }

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

echo "=== a service that never reports a text said"
speaker_game_folder
noisy_speech unreported
start_game
to_main_menu
forget_spoken; rm -f "$RIG_SPOKEN.times"
tap Down
wait_spoken_line "Linear play all games" 10
tap Return
wait_spoken_line "$game_words" 60
start=$(said_at "$linear_words")
porch=$(said_at porch)
game=$(said_at "$game_words")
gap=$(awk -v a="$start" -v b="$game" 'BEGIN { printf "%.1f", b - a }')
echo "from the run's first words to the game's: $gap s (porch after $(awk -v a="$start" -v b="$porch" 'BEGIN { printf "%.1f", b - a }') s)"
# One text waited out (2 s, as the service never reported anything), with room for a busy
# machine; every text's bound added up would be over 30 s.
awk -v g="$gap" 'BEGIN { exit !(g < 2 + 5) }' ||
  fail "the waits added up: $gap s from the run's first words to the game's"
wait_spoken_line "$main_intro" 60
quit_game

echo "=== a service that floods the game with reports"
game_folder
house_offline
noisy_speech flood
start_game
to_main_menu
pid=$(program_pid)
forget_spoken
tap Down
wait_spoken_line "Linear play all games" 10
before_ticks=$(cpu_ticks "$pid")
sleep 2
idle=$(($(cpu_ticks "$pid") - before_ticks))
hz=$(getconf CLK_TCK)
echo "idle in the menu for 2 s: $idle ticks of $((2 * hz)) (a core's)"
((idle < 2 * hz * 3 / 4)) || fail "the game used most of a core while idle: $idle of $((2 * hz)) ticks"
t0=$(now)
quit_game
echo "Escape ended the game in $(awk -v a="$t0" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }') s"
