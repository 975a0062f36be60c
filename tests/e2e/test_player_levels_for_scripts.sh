#!/usr/bin/env bash
# The player's levels reach every script's sounds without a line of code in the script: a sound
# on the default mixer and a 3D sound follow the game sounds level, a sound on "music" the music
# level, each with the script's own gain on top; tqx.settings reads the levels and refuses writes.
set -euo pipefail
: "${TQX_HOST:?}" "${SRC_DIR:?}"
source "$SRC_DIR/tests/e2e/lib.sh"
scratch
mkdir -p full half
printf '{}\n' >full/settings.json
printf '{"music": 50, "sounds": 25, "rhythm_offset": -45}\n' >half/settings.json
sox -n -r 44100 -c 1 tone.wav synth 3 sine 700 gain -6

# tqx-host play.lua FOLDER KIND: plays tone.wav as KIND (plain, music, gain, 3d) under the
# settings of FOLDER.
cat >play.lua <<'EOF2'
local folder, kind = tqx.arg[3], tqx.arg[4]
tqx.game_window("levels", false)
tqx.use_settings(os.getenv("PWD") .. "/" .. folder .. "/")
local ok, err = pcall(function() tqx.settings.music = 1 end)
assert(not ok and tqx.settings.music ~= 1, "tqx.settings.music can be assigned")
print("levels", tqx.settings.music, tqx.settings.sounds)
print("rhythm", tqx.settings.rhythm_offset)
-- Kept in globals: a sound dropped while it plays may be collected, and cut, at the next rest.
if kind == "3d" then
  pool = tqx.sound_pool3d(1)
  assert(pool:play_sound("tone.wav", 0, 1, 0) == 0, "play_sound")
else
  s = tqx.sound()
  assert(s:load("tone.wav", kind == "music" and "music" or nil), "load")
  if kind == "gain" then s.gain = -6 end
  assert(s:play(), "play")
end
tqx.rest(1.2)
EOF2

# level FOLDER KIND: the recorded level of one play (dBFS), in LEVEL.
level() {
  record_start "cap_$1_$2.wav"
  start_program "$TQX_HOST" play.lua "$1" "$2"
  local status
  status=$(wait_exit 20) || fail "the script did not end"
  record_stop
  [[ $status == 0 ]] || { cat "$PROGRAM_ERR" >&2; fail "the script failed (status $status)"; }
  LEVEL=$(sound_level "cap_$1_$2.wav")
}
# follows KIND DB WHAT: KIND plays DB dB quieter under half/ than under full/, within 1 dB.
follows() {
  level full "$1"
  local full_level=$LEVEL
  level half "$1"
  assert_between "$(awk -v d="$2" 'BEGIN { print d - 1 }')" "$(awk -v d="$2" 'BEGIN { print d + 1 }')" \
    "$(awk -v a="$full_level" -v b="$LEVEL" 'BEGIN { print a - b }')" "$3 (dB quieter)"
}

# 50 percent is 6.02 dB down, 25 percent 12.04 dB.
follows plain 12.04 "a sound on the default mixer at 25 percent game sounds"
follows gain 12.04 "a sound with its own gain of -6 dB, at 25 percent game sounds"
follows music 6.02 "a sound on the music mixer at 50 percent music"
follows 3d 12.04 "a 3D sound at 25 percent game sounds"
grep -q "^levels	50	25$" "$PROGRAM_OUT" || fail "tqx.settings read: $(cat "$PROGRAM_OUT")"
grep -q "^rhythm	-45$" "$PROGRAM_OUT" || fail "tqx.settings.rhythm_offset read: $(cat "$PROGRAM_OUT")"
echo "ok: tqx.settings reads the levels and the rhythm timing in force"

# A data folder that is not absolute depends on the working directory: it is not used.
cat >relative.lua <<'EOF2'
tqx.use_settings("half/")
print("levels", tqx.settings.music, tqx.settings.sounds)
EOF2
start_program "$TQX_HOST" relative.lua
expect_exit 0 20 "the script with a relative data folder"
grep -q "^levels	100	100$" "$PROGRAM_OUT" || fail "a relative folder was read: $(cat "$PROGRAM_OUT")"
echo "ok: a relative data folder is not read"
