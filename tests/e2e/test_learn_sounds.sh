#!/usr/bin/env bash
# The learn-sounds menu: which files it offers and how it names them, playing, Space, leaving.
set -euo pipefail
: "${TQX_HOST:?}" "${SRC_DIR:?}"
source "$SRC_DIR/tests/rig/lib.sh"
source "$SRC_DIR/tests/e2e/menus_common.sh"
rig_scratch

mkdir snd
opus_tone snd/step.ogg 3 440
opus_tone snd/boss-music.ogg 1 300
opus_tone snd/hit-.ogg 1 300
opus_tone snd/big-door-slam.opus 0.3 700
opus_tone snd/menu_move.opus 0.3 900
mkdir snd/folder.ogg # a folder is not a file, whatever its name

cat >learn.lua <<'LUA'
tqx.game_window("Learn test", true)
local f = io.open("listing", "w")
for _, name in ipairs(tqx.get_dir_children("snd", 1)) do f:write(name, "\n") end
f:close()
tqx.learn_sounds(tqx.arg[3])
f = io.open("result", "w")
f:write("returned\n")
f:close()
LUA
intro="Use your arrow keys to navigate the menu, and enter to play the sound. Pressing space while the sound is playing will stop it."

rig_spoken_clear
rig_start "$TQX_HOST" learn.lua snd
rig_window >/dev/null
wait_said "$intro"
until [[ $(rig_spoken | wc -l) -ge 2 ]]; do sleep 0.05; done
# The listing order is the platform's; the items follow it, with the dropped files left out.
expected=()
while read -r name; do
  case $name in
    step.ogg) expected+=(step) ;;
    big-door-slam.opus) expected+=("big door slam") ;;
    menu_move.opus) expected+=(menu_move) ;;
  esac
done <listing
expected+=("back to main menu")
for ((i = 1; i < ${#expected[@]}; i++)); do
  rig_key Down
  wait_said "${expected[i]}"
done
expect_spoken "intro, then one item per offered file and the way back" "$intro" "${expected[@]}"

echo "# choosing step plays it; Space stops it; the menu comes back on step, silently"
step_at=0
for ((i = 0; i < ${#expected[@]}; i++)); do [[ ${expected[i]} == step ]] && step_at=$i; done
rig_key Home
for ((i = 0; i < step_at; i++)); do rig_key Down; done
[[ $step_at -eq 0 ]] || wait_said step
rig_spoken_clear
rig_record_start step.wav
rig_key Return
sleep 0.6
tap space
sleep 0.8
rig_record_stop
rig_assert_between 430 450 "$(rig_freq step.wav)" "Hz of step.ogg"
rig_trim_silence step.wav step_heard.wav
rig_assert_between 0.4 1.3 "$(rig_duration step_heard.wav)" "seconds of the 3 s sound heard before Space"
expect_spoken "nothing said when the menu comes back" ""
rig_record_start again.wav
rig_key Return
sleep 0.5
tap space
sleep 0.3
rig_record_stop
rig_assert_between 430 450 "$(rig_freq again.wav)" "Enter again plays step: the menu came back on it"
rig_key Escape
finish
rig_assert_eq returned "$(cat result)" "Escape leaves the learn-sounds menu"

echo "# back to main menu returns; a missing folder offers only the way back"
rig_spoken_clear
rm -f result errors.log
rig_start "$TQX_HOST" learn.lua no-such-folder
rig_window >/dev/null
wait_said "back to main menu"
rig_key Down
rig_wait_spoken '^back to main menu$' 5
rig_key Return
finish
rig_assert_eq returned "$(cat result)" "choosing back to main menu returns"
expect_spoken "the only item" "$intro" "back to main menu" "back to main menu"
grep -qx "Could not open directory .*no-such-folder!" errors.log || rig_fail "no log line"
echo "ok: the missing folder is logged"
echo "all learn-sounds checks passed"
