#!/usr/bin/env bash
# 3D sound pools on the OpenAL devices a player may have: a mix written to a WAV file by OpenAL's
# wave driver, HRTF data sets installed in the user's data folder, a device offering no data
# sets, a device that renders nothing, and no device at all.
set -euo pipefail
: "${TQX_HOST:?}" "${SRC_DIR:?}"
source "$SRC_DIR/tests/e2e/lib.sh"
scratch

sox -n -r 44100 -c 1 tone.wav synth 2 sine 700 gain -6

# run_script NAME: runs NAME.lua (written by the caller) under tqx-host with the environment
# given before the call; fails the test unless it ends with status 0.
run_script() {
  start_program "$TQX_HOST" "$1.lua"
  local status
  status=$(wait_exit 20) || fail "$1: the script did not end"
  [[ $status == 0 ]] || { cat "$PROGRAM_ERR" >&2; fail "$1: status $status"; }
  OUT=$(<"$PROGRAM_OUT")
}

# wave_conf FILE WAV [HRTF_DIR]: an OpenAL configuration that mixes into WAV.
wave_conf() {
  {
    printf '[general]\ndrivers = wave\n'
    [[ -n ${3:-} ]] && printf 'hrtf-paths = %s\n' "$3"
    printf '[wave]\nfile = %s\n' "$2"
  } >"$1"
}

# --- The wave driver: where a pooled sound is heard, with and without HRTF. ------------------
cat >left.lua <<'EOF'
tqx.get_resources_path() -- starts the platform system that tqx.rest needs
local pool = tqx.sound_pool3d(1)
assert(pool:set_hrtf(false, "") == true, "HRTF off")
assert(pool:play_sound("tone.wav", -1, 0, 0) == 0, "play_sound")
tqx.rest(0.6)
EOF
wave_conf plain.conf "$SCRATCH/plain.wav"
ALSOFT_CONF=$SCRATCH/plain.conf ALSOFT_DRIVERS=wave run_script left
left=$(sound_level plain.wav 1)
right=$(sound_level plain.wav 2)
awk -v l="$left" -v r="$right" 'BEGIN { exit !(l > -30 && l - r >= 6) }' ||
  fail "wave driver, x = -1: expected louder on the left, got left $left dB, right $right dB"
echo "ok: wave driver, x = -1: left $left dB, right $right dB"

# HRTF data sets found in the user's data folder under the subjects' names.
mkdir -p "$XDG_DATA_HOME/openal/hrtf"
for id in IRC_1002 IRC_1003; do
  cp /usr/share/openal/hrtf/default-44100.mhr "$XDG_DATA_HOME/openal/hrtf/$id.mhr"
done
cat >hrtf.lua <<'EOF'
tqx.get_resources_path()
local pool = tqx.sound_pool3d(1)
io.write("[")
io.flush()
local chosen = pool:set_hrtf(true, "IRC_10")
io.write("]", tostring(chosen), "\n")
assert(pool:play_sound("tone.wav", -1, 0, 0) == 0, "play_sound")
tqx.rest(0.6)
EOF
wave_conf hrtf.conf "$SCRATCH/hrtf.wav"
ALSOFT_CONF=$SCRATCH/hrtf.conf ALSOFT_DRIVERS=wave run_script hrtf
# The user's sets come first, then the ones installed with OpenAL; names run together.
[[ $OUT == "[IRC_1002IRC_1003"*"]true" ]] ||
  fail "set_hrtf(true, \"IRC_10\") printed and returned [$OUT]"
echo "ok: set_hrtf lists the data sets and finds IRC_10: $OUT"
left=$(sound_level hrtf.wav 1)
right=$(sound_level hrtf.wav 2)
# HRTF filtering lets the far ear hear the sound as well, more quietly.
awk -v l="$left" -v r="$right" 'BEGIN { exit !(r > -60 && l - r >= 3) }' ||
  fail "HRTF, x = -1: expected both ears, the left louder; got left $left dB, right $right dB"
echo "ok: HRTF, x = -1: left $left dB, right $right dB"

# --- A device that offers no HRTF data set. ---------------------------------------------------
mkdir -p no_sets
cat >no_sets.lua <<'EOF'
local pool = tqx.sound_pool3d(1)
io.write("[")
io.flush()
local chosen = pool:set_hrtf(true, "IRC_1002")
io.write("]", tostring(chosen), "\n")
EOF
wave_conf no_sets.conf "$SCRATCH/no_sets.wav" "$SCRATCH/no_sets"
ALSOFT_CONF=$SCRATCH/no_sets.conf ALSOFT_DRIVERS=wave run_script no_sets
assert_eq "[0 hrtf tables!
]false" "$OUT" "set_hrtf with no data sets"

# --- A device that renders nothing still plays: slots are handed out as usual. ----------------
cat >null.lua <<'EOF'
local pool = tqx.sound_pool3d(2)
print(pool:play_sound("tone.wav", 1, 0, 0), pool:play_sound("tone.wav", 2, 0, 0),
  pool:play_sound("tone.wav", 3, 0, 0))
EOF
ALSOFT_DRIVERS=null run_script null
assert_eq "$(printf '0\t1\t-1')" "$OUT" "slots on the null device"

# --- No device: the audio server is missing. ---------------------------------------------------
cat >none.lua <<'EOF'
local pool = tqx.sound_pool3d(2)
io.write("[")
io.flush()
local slot = pool:play_sound("tone.wav", 0, 1, 0)
io.write("]", slot, " ", tostring(pool:set_listener_position(1, 1, 1)), " [")
io.flush()
local chosen = pool:set_hrtf(true, "IRC_1002")
io.write("]", tostring(chosen), "\n")
EOF
PULSE_SERVER=unix:/nonexistent ALSOFT_DRIVERS=pulse run_script none
# The pool's own sound and the slot's each try to open the device; the file is still decoded,
# and the first OpenAL step of the load fails.
assert_eq "error making device![error making device!Error generating buffers!]-1 false [0 hrtf tables!
]false" "$OUT" "pool without a device"
