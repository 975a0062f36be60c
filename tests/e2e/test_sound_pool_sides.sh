#!/usr/bin/env bash
# Left and right, as heard from the sink: a one-dimensional pool plays a source to the left 5 dB
# quieter than its mirror to the right (the strict behind test counts straight left as behind),
# while the template's placement and the kit's line placement, one unit ahead, play both sides
# alike. Each placement holds while it is recorded.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"
scratch
# Sound needs no window.
export DISPLAY=

sox -n -r 44100 -c 1 -b 16 loop.wav synth 0.5 sine 330 gain -6

cat >sides.lua <<LUA
package.path = "$SRC_DIR/extras/?;" .. package.path
local kit = require("kit.minigame")
local phase = require("phases")

-- As the template sets its pool up.
local pool = tqx.sound_pool(8)
pool.pan_step = 40
local function hold(name, play)
  assert(play() >= 0, name .. " plays")
  phase(name)
  pool:destroy_all()
end
hold("line_left", function() return pool:play_1d("loop.wav", 0, -1, true) end)
hold("line_right", function() return pool:play_1d("loop.wav", 0, 1, true) end)
hold("template_left", function() return pool:play_2d("loop.wav", 0, 0, 0, -1, 1, true) end)
hold("template_right", function() return pool:play_2d("loop.wav", 0, 0, 0, 1, 1, true) end)
hold("kit_left", function() return kit.play_line(pool, "loop.wav", 0, -3, true) end)
hold("kit_right", function() return kit.play_line(pool, "loop.wav", 0, 3, true) end)
LUA

LUA_PATH="$SCRIPTS/?.lua;;" start_program "$TQX_HOST" sides.lua
record_phases line_left line_right template_left template_right kit_left kit_right
status=$(wait_exit 20)
[[ $status == 0 ]] || { cat "$PROGRAM_ERR" >&2; fail "script exited with $status"; }

# The louder channel of a side: the left channel for a source on the left, the right for one on
# the right; and the quieter one, for the pan.
near() { sound_level "$1_left.cut.wav" 1; }
far_of_left() { sound_level "$1_left.cut.wav" 2; }
near_right() { sound_level "$1_right.cut.wav" 2; }
far_of_right() { sound_level "$1_right.cut.wav" 1; }
for placement in line template kit; do
  l=$(near "$placement") r=$(near_right "$placement")
  lf=$(far_of_left "$placement") rf=$(far_of_right "$placement")
  diff=$(awk -v a="$l" -v b="$r" 'BEGIN { printf "%.2f", b - a }')
  pan_l=$(awk -v a="$l" -v b="$lf" 'BEGIN { printf "%.2f", a - b }')
  pan_r=$(awk -v a="$r" -v b="$rf" 'BEGIN { printf "%.2f", a - b }')
  echo "measured: $placement: left side $l dB (other ear $lf), right side $r dB (other ear $rf);" \
    "right louder by $diff dB; pan $pan_l / $pan_r dB"
  case $placement in
    line) assert_between 4 6 "$diff" "1D: the left source is about 5 dB quieter" ;;
    *)
      assert_between -0.5 0.5 "$diff" "$placement: left and right alike"
      assert_between -0.7 0.7 "$(awk -v a="$pan_l" -v b="$pan_r" 'BEGIN { print a - b }')" \
        "$placement: the two sides panned alike"
      ;;
  esac
done
