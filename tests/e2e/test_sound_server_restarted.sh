#!/usr/bin/env bash
# A sound server killed under the running menu and started again: while it is gone the game keeps
# no core busy, and once it is back the menu music is heard again on its sink within a couple of
# seconds, with the menu still answering.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"
game_folder
house_offline

start_game
to_main_menu
game=$(program_pid)
wait_heard 5

pulse_kill
sleep 0.5
echo "--- while the server is gone"
assert_between 0 0.5 "$(cpu_used "$game" 2)" \
  "processor seconds the game used in 2 s without a sound server"
forget_spoken; tap Down
wait_spoken_line "Linear play all games" 5

echo "--- the server is back"
pulse_restart
start=$(now)
record_start back.wav
sink_from_now back.wav
wait_sink 's{10}' 3 "the menu music heard again"
echo "ok: music heard again $(since "$start") s after the server came back"
record_stop
assert_between 0 0.5 "$(cpu_used "$game" 2)" \
  "processor seconds the game used in 2 s with the server back"
forget_spoken; tap Up
wait_spoken_line "Single game play" 5
quit_game
