#!/usr/bin/env bash
# The player's quick keys during a minigame that knows nothing of them: answered at once, never
# seen by the game's keyboard, the game never held up; the game's own sound follows the game
# sounds level; the last words again and further back, from the game into the menu before it.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"
game_folder
house_offline
mkdir -p "$(dirname "$(house_file)")"
cat >"$(house_file)" <<'EOF2'
[{"name":"attic","sound":"","testing":0,"games":[{"name":"key_probe","testing":false}]}]
EOF2
opus_tone hum.opus 4 3000
# A game that plays a hum, says two lines and, until Escape, notes every quick key its keyboard
# reports and the longest time between two passes of its loop.
cat >extras/key_probe <<'EOF2'
function run_game_key_probe()
  local k = tqx.keys
  local kb, sr, clock = tqx.keyboard(), tqx.screen_reader(), tqx.timer(0.001)
  local hum = tqx.sound()
  hum:load("hum.opus")
  hum.loops = true
  hum:play()
  sr:speak_any("Probe line one.")
  sr:speak_any("Probe line two.")
  local watched = {PGUP = k.KEY_PGUP, PGDN = k.KEY_PGDN, F2 = k.KEY_F2, F3 = k.KEY_F3,
    F4 = k.KEY_F4, F5 = k.KEY_F5, F6 = k.KEY_F6}
  local seen, last, longest = {}, clock.count, 0
  while not kb:key_pressed(k.KEY_ESCAPE) do
    for name, code in pairs(watched) do
      if kb:key_pressed(code) or kb:key_down(code) then seen[#seen + 1] = name end
    end
    local now = clock.count
    if now - last > longest then longest = now - last end
    last = now
    tqx.rest(0.005)
  end
  hum:stop()
  local f = assert(io.open("probe.txt", "w"))
  f:write("seen ", table.concat(seen, " "), "\n", "longest ", longest, "\n")
  f:close()
end
EOF2

# hum_level NAME: the game's hum, recorded for half a second (dBFS).
hum_level() {
  record_start "$1.wav"
  sleep 0.5
  record_stop
  level=$(band_level "$1.wav" 2500 3500)
}

start_game
to_main_menu
to_game_menu 1 attic key_probe
forget_spoken; tap Return
wait_spoken_line "Probe line two."
sleep 0.3
hum_level before
assert_between -40 0 "$level" "the game's hum at the designed level (dBFS)"
hum0=$level

echo "--- game sounds quieter: the game's own sound follows"
forget_spoken; tap F3
wait_spoken_line "Game sounds 90 percent."
forget_spoken; tap F3
wait_spoken_line "Game sounds 80 percent."
hum_level after
assert_between 1.34 2.54 "$(awk -v a="$hum0" -v b="$level" 'BEGIN { print a - b }')" \
  "the game's hum after two steps down (dB quieter)"

echo "--- the other keys, answered during the game"
forget_spoken; tap Next
wait_spoken_line "Music 90 percent."
forget_spoken; tap Prior
wait_spoken_line "Music 100 percent."
forget_spoken; tap F4
wait_spoken_line "Game sounds 90 percent."
forget_spoken; tap F6
wait_spoken_line "Speech rate 10."
forget_spoken; tap F5
wait_spoken_line "Speech rate 0."

echo "--- the last words again, then back through the game into the menu"
forget_spoken; tap F2
wait_spoken_line "Probe line two."
forget_spoken; tap shift+F2
wait_spoken_line "Probe line one."
forget_spoken; tap shift+F2
wait_spoken_line "Play"
forget_spoken; tap shift+F2
wait_spoken_line "$game_intro"
forget_spoken; tap F2
wait_spoken_line "Probe line two."

echo "--- the game saw none of them and was never held up"
forget_spoken; tap Escape
wait_spoken_line "$game_intro" 10
assert_eq "seen " "$(sed -n 1p probe.txt)" "quick keys the game's keyboard reported"
longest=$(sed -n 's/^longest //p' probe.txt)
assert_between 0 250 "$longest" "longest pass of the game's loop (ms)"
stop_program
