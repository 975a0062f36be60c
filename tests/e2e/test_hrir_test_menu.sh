#!/usr/bin/env bash
# The HRTF test menu driven by keys: its 51 subjects, the data set each one switches to, what
# it returns for Enter during a demo, Escape and "Back to previous menu", and its failures.
set -euo pipefail
: "${TQX_HOST:?}" "${SRC_DIR:?}"
source "$SRC_DIR/tests/e2e/lib.sh"
scratch

# The subjects in menu order: data-set id, then the item's text.
subjects=(
  "IRC_1002|Male, Long curly hair" "IRC_1003|Male, Very short hair" "IRC_1004|Male, Short hair"
  "IRC_1005|Male, Short hair" "IRC_1006|Male, Short hair" "IRC_1007|Male, Short hair"
  "IRC_1008|Male, Short hair" "IRC_1009|Female, Middle long hair" "IRC_1012|Male, Bulky"
  "IRC_1013|Male, Short hair" "IRC_1014|Female, Long hair" "IRC_1015|Female, Short hair"
  "IRC_1016|Female, Bulky" "IRC_1017|Male, Short hair with beard"
  "IRC_1018|Male, Middle length hair" "IRC_1020|Male, Middle length hair"
  "IRC_1021|Male, Crewcut hair" "IRC_1022|Female, Middle length hair" "IRC_1023|Male, Short hair"
  "IRC_1025|Female, Very short, straight hair" "IRC_1026|Male, Short hair"
  "IRC_1028|Female, Long tied up hair" "IRC_1029|Female, Long hair" "IRC_1030|Male, Short hair"
  "IRC_1031|Male, Long hair and bulky" "IRC_1032|Male, Short hair" "IRC_1033|Male, Short hair"
  "IRC_1034|Male, Long hair and bulky" "IRC_1037|Male, Bulky" "IRC_1038|Male, Short hair"
  "IRC_1039|Female, Short hair" "IRC_1040|Male, Short hair" "IRC_1041|Male, Long hair"
  "IRC_1042|Male, Bulky" "IRC_1043|Male, Long hair" "IRC_1044|Male, Short hair"
  "IRC_1045|Female, Short hair" "IRC_1046|Female, Long hair" "IRC_1047|Male, Short hair"
  "IRC_1048|Female, Long hair" "IRC_1049|Female, Short hair" "IRC_1050|Male, Short hair"
  "IRC_1051|Female, Long hair" "IRC_1052|Female, Curvy" "IRC_1053|Female, Short hair"
  "IRC_1054|Male, Short hair" "IRC_1055|Male, Bulky" "IRC_1056|Female, Long hair"
  "IRC_1057|Male, Short hair" "IRC_1058|Male, Short hair" "IRC_1059|Male, Short hair"
)
ids=()
texts=()
n=0
for s in "${subjects[@]}"; do
  n=$((n + 1))
  ids+=("${s%%|*}")
  texts+=("${s#*|}, $n of 51")
done

sox -n -r 44100 -c 1 demo.wav synth 1 pinknoise gain -10
hrtf_sets "$XDG_DATA_HOME/openal/hrtf" "${ids[@]}"

# down_to N: Down, until the N-th message is spoken. The menu sees only keys pressed once it is
# back, and the quiet that shows the demo has stopped can come a moment early on a busy machine
# (its sound running late leaves gaps): a Down pressed before the menu was back is pressed again
# after a second.
down_to() {
  local deadline
  deadline=$(deadline_in 10)
  while :; do
    tap Down
    spoken_within_count "$1" 1 && return 0
    before "$deadline" || { _spoken_report; fail "message $1 was not spoken after Down within 10 s"; }
  done
}
# spoken_within_count N S: true once N messages are spoken, false after S seconds.
spoken_within_count() {
  local deadline
  local -a lines
  deadline=$(deadline_in "$2")
  until mapfile -t lines <"$RIG_SPOKEN" && ((${#lines[@]} >= $1)); do
    before "$deadline" || return 1
    _nap 0.02
  done
}

echo "# every subject: its text, its data set; Space ends each demo and Down goes on from there"
# Space and the last Enter are taps as short as a key can be: the demo must not miss them. The
# menu comes back without a word: the demo, played through PulseAudio, is heard to stop, and
# the menu is then waiting for the next key.
PROGRAM_TIMEOUT=150 start_hrir demo.wav
record_start demos.wav
for ((n = 1; n <= 51; n++)); do
  sink_from_now demos.wav
  tap Return
  wait_demo "$n"
  wait_sink s 10 "demo $n was not heard"
  ((n == 51)) && break
  tap space
  sink_from_now demos.wav
  wait_sink 'q{5}' 10 "demo $n did not stop after Space"
  # The menu is back once it says so.
  wait_spoken_count $((2 * n + 1)) 10
  down_to $((2 * n + 2))
done
tap Return
expect_exit 0
assert_eq "[IRC_1059]" "$(cat result)" "Enter during the last subject's demo"
heard=("$HRIR_INTRO")
for ((n = 0; n < 51; n++)); do
  heard+=("${texts[n]}")
  ((n < 50)) && heard+=("Demo stopped.")
done
heard+=("Chosen: ${texts[50]}.")
expect_spoken_lines "the instructions, then each subject once, each demo's stop, the choice" \
  "${heard[@]}"
assert_eq "$(printf '%s\n' "${ids[@]}")" "$(rendered_with)" \
  "the data sets rendered with, one per demo"
expect_log ""
record_stop

# The other cases mix into a file.
wave_conf al.conf "$SCRATCH/out.wav"
export ALSOFT_CONF=$SCRATCH/al.conf

echo "# Enter during the first subject's demo"
start_hrir demo.wav
tap Return
wait_demo 1
tap Return
expect_exit 0
assert_eq "[IRC_1002]" "$(cat result)" "result"
assert_eq IRC_1002 "$(rendered_with)" "data set rendered with"

echo "# leaving without a demo: Back to previous menu, Escape"
for way in back escape; do
  start_hrir demo.wav
  if [[ $way == back ]]; then
    tap Up
    wait_spoken_line "Back to previous menu"
    tap Return
  else
    tap Escape
  fi
  expect_exit 0
  assert_eq "[]" "$(cat result)" "$way: result"
  assert_eq "" "$(cat "$PROGRAM_OUT")" "$way: no data set listed"
  expect_log ""
done

echo "# a demo file that cannot be played: error3!, whatever the player did in the menu"
# name|how it is run|key|what 3D sound prints
cases=(
  "missing file, Escape|missing.wav|plain|Escape|Error!"
  "missing file, Enter|missing.wav|plain|Return|Error!"
  "no 3D audio device, Enter|demo.wav|no_device|Return|error making device!Error generating buffers!"
)
# OpenAL's device is a file that cannot be created; the window's own audio is still there.
wave_conf no_device.conf /nonexistent/out.wav
for c in "${cases[@]}"; do
  IFS='|' read -r what file how key printed <<<"$c"
  if [[ $how == no_device ]]; then
    ALSOFT_CONF=$SCRATCH/no_device.conf start_hrir "$file"
  else
    start_hrir "$file"
  fi
  tap "$key"
  expect_exit 0
  assert_eq "[]" "$(cat result)" "$what: result"
  assert_eq "$printed" "$(cat "$PROGRAM_OUT")" "$what: printed"
  expect_log $'error3!\n'
done

echo "# a device without the entered subject's data set: no demo, an empty result at once"
hrtf_sets two_sets IRC_1002 IRC_1003
wave_conf two.conf "$SCRATCH/two.wav" "$SCRATCH/two_sets"
ALSOFT_CONF=$SCRATCH/two.conf start_hrir demo.wav
tap Down
tap Down
wait_spoken_line "Male, Short hair, 3 of 51"
tap Return
expect_exit 0 4
assert_eq "[]" "$(cat result)" "IRC_1004 missing: result"
wait_spoken_line "This subject's HRTF data set is not installed, so the default one is kept."
assert_eq "IRC_1002IRC_1003Couldn't find table!" "$(cat "$PROGRAM_OUT")" \
  "IRC_1004 missing: the device's data sets, then the failure"
assert_eq "" "$(rendered_with)" "IRC_1004 missing: no data set rendered with"
expect_log ""
echo "# no data set of any subject: the player hears why nothing plays"
mkdir -p no_sets
wave_conf none.conf "$SCRATCH/none.wav" "$SCRATCH/no_sets"
XDG_DATA_HOME=$SCRATCH/no_sets ALSOFT_CONF=$SCRATCH/none.conf start_hrir demo.wav
tap Return
expect_exit 0 4
assert_eq "[]" "$(cat result)" "no subject data sets: result"
wait_spoken_line "No HRTF data sets of these subjects are installed, so the default one is kept."
echo "all HRTF test menu checks passed"
