#!/usr/bin/env bash
# A sound server killed under the running menu and started again: while it is gone the game keeps
# no core busy, and once it is back the menu music is heard again on its sink within a couple of
# seconds, with the menu still answering. One killed and started again at once, before the game's
# idle look at its output: the first cue after its return is heard.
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

echo "--- the server killed and started again at once, the music off: the first cue is heard"
# With the music at 0 the sink carries only the cues. The key comes before the menu's next idle
# look at the output (up to a second apart), so the cue's play is the first to meet the new server.
printf '{"music": 0}\n' >"$(settings_file)"
start_game
to_main_menu
sleep 1
pulse_kill
pulse_restart
record_start cue.wav
sink_from_now cue.wav
tap Down
wait_sink 's' 2 "the move cue after the server came back"
heard=${_sink_heard%%s*}
echo "ok: the first cue heard $((${#heard} * 20)) ms after the key went down"
record_stop
wait_spoken_line "Linear play all games" 5
quit_game
