# Shared steps of the HRTF test menu tests: HRTF data sets under the subjects' names, the script
# that runs the menu, and what the run printed and returned. Source after tests/rig/lib.sh and
# tests/e2e/menus_common.sh, from the scratch folder.

HRIR_INTRO="Use your arrow keys to navigate the menu, and enter to play a demo of the hrtf sample. Pressing space while the sample is playing will stop it. Press enter at any time while the sample is playing to choose this sample as preferred."

# hrtf_sets DIR ID...: an HRTF data set named after each ID in DIR; OpenAL Soft names a set after
# its file. They are all copies of the set installed with OpenAL.
hrtf_sets() {
  local dir=$1 id
  shift
  mkdir -p "$dir"
  for id in "$@"; do
    cp /usr/share/openal/hrtf/default-44100.mhr "$dir/$id.mhr"
  done
}

# wave_conf FILE WAV [HRTF_DIR]: an OpenAL configuration that mixes into WAV (from the last
# device reset on) and, with HRTF_DIR, finds its data sets only there.
wave_conf() {
  {
    printf '[general]\ndrivers = wave\n'
    [[ -n ${3:-} ]] && printf 'hrtf-paths = %s\n' "$3"
    printf '[wave]\nfile = %s\n' "$2"
  } >"$1"
}

# The menu on the script host with the demo file of its first argument; the result is written
# in brackets so that an empty one shows.
cat >hrir.lua <<'LUA'
tqx.game_window("HRTF test", true)
local chosen = tqx.hrir_test(tqx.arg[3])
local f = io.open("result", "w")
f:write("[", chosen, "]\n")
f:close()
LUA

# start_hrir DEMO_FILE: runs the menu, waits until the instructions and item 1 are spoken. OpenAL
# reports the data set it renders with in al.log.
start_hrir() {
  rm -f result errors.log al.log
  start_script_args hrir.lua "$1"
  wait_said "$HRIR_INTRO"
  rig_wait_spoken '^Male, Long curly hair$' 10 || rig_fail "item 1 was not spoken"
}

start_script_args() {
  rig_spoken_clear
  ALSOFT_LOGLEVEL=3 ALSOFT_LOGFILE=$SCRATCH/al.log rig_start "$TQX_HOST" "$@"
  rig_window >/dev/null || rig_fail "no window for $1"
}

# listings: how many times the program listed the device's data sets, once per demo start
# (every listing holds IRC_1002).
listings() {
  grep -o IRC_1002 "$RIG_OUT" | wc -l
}

# wait_demo N: the N-th demo has begun (its data sets are listed and the device is being reset).
wait_demo() {
  local deadline
  deadline=$(_rig_deadline 10)
  until (($(listings) >= $1)); do
    _rig_before "$deadline" || rig_fail "demo $1 did not start; output: $(cat "$RIG_OUT")"
    sleep 0.02
  done
}

# wait_lines N: N messages have been spoken (10 s at most).
wait_lines() {
  local deadline
  deadline=$(_rig_deadline 10)
  until (($(rig_spoken | wc -l) >= $1)); do
    _rig_before "$deadline" || rig_fail "fewer than $1 messages spoken: $(rig_spoken)"
    sleep 0.02
  done
}

# rendered_with: the data sets OpenAL switched to, one a line, in order.
rendered_with() {
  grep -o 'Full HRTF rendering enabled, using "[^"]*"' al.log | sed 's/.*using "\(.*\)"/\1/' || true
}

# expect_log TEXT: errors.log holds exactly TEXT (with its line breaks).
expect_log() {
  local actual=''
  [[ -f errors.log ]] && actual=$(od -An -c errors.log | tr -s ' \n' ' ')
  rig_assert_eq "$(printf '%s' "$1" | od -An -c | tr -s ' \n' ' ')" "$actual" "errors.log"
}
