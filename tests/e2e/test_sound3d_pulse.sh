#!/usr/bin/env bash
# 3D sound pools through OpenAL Soft and PulseAudio, recorded from the null sink: a sound to the
# listener's left is louder on the left, to the right louder on the right, and turning the
# listener round swaps the sides.
set -euo pipefail
: "${TQX_HOST:?}" "${SRC_DIR:?}"
source "$SRC_DIR/tests/e2e/lib.sh"
scratch

sox -n -r 44100 -c 1 tone.wav synth 3 sine 700 gain -6

# tqx-host play.lua X FACING_Y: the listener at the origin faces (0, FACING_Y, 0) with +z up.
cat >play.lua <<'EOF'
local x, facing_y = tonumber(tqx.arg[3]), tonumber(tqx.arg[4])
tqx.get_resources_path() -- starts the platform system that tqx.rest needs
local pool = tqx.sound_pool3d(1)
assert(pool:set_listener_position(0, 0, 0), "set_listener_position")
assert(pool:set_listener_ori(0, facing_y, 0, 0, 0, 1), "set_listener_ori")
assert(pool:play_sound("tone.wav", x, 0, 0) == 0, "play_sound")
tqx.rest(1.5)
EOF

# capture_levels X FACING_Y: sets LEFT and RIGHT, the recorded levels in dBFS.
capture_levels() {
  record_run "cap_$1_$2.wav" play.lua "$1" "$2"
  LEFT=$(sound_level "cap_$1_$2.wav" 1)
  RIGHT=$(sound_level "cap_$1_$2.wav" 2)
}

# expect_side X FACING_Y SIDE WHAT: SIDE (left or right) at least 6 dB above the other.
expect_side() {
  capture_levels "$1" "$2"
  awk -v l="$LEFT" -v r="$RIGHT" -v side="$3" 'BEGIN {
        loud = (side == "left") ? l : r; quiet = (side == "left") ? r : l
        exit !(loud > -40 && loud - quiet >= 6) }' ||
    fail "$4: expected louder on the $3, got left $LEFT dB, right $RIGHT dB"
  printf 'ok: %s: left %s dB, right %s dB\n' "$4" "$LEFT" "$RIGHT"
}

expect_side -1 1 left "source at x = -1, facing +y"
expect_side 1 1 right "source at x = +1, facing +y"
expect_side -1 -1 right "source at x = -1, listener turned to face -y"
