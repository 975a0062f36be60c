#!/usr/bin/env bash
# The learn-sounds menu: which files it offers and how it names them, playing, Space, leaving.
set -euo pipefail
: "${TQX_HOST:?}" "${SRC_DIR:?}"
source "$SRC_DIR/tests/e2e/lib.sh"
scratch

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

forget_spoken
start_program "$TQX_HOST" learn.lua snd
find_window >/dev/null
wait_spoken_line "$intro"
wait_spoken_count 2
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
  tap Down
  wait_spoken_line "${expected[i]}"
done
expect_spoken_lines "intro, then one item per offered file and the way back" "$intro" "${expected[@]}"

echo "# choosing step plays it; Space stops it; the menu comes back on step, silently"
step_at=0
for ((i = 0; i < ${#expected[@]}; i++)); do [[ ${expected[i]} == step ]] && step_at=$i; done
forget_spoken
tap Home
for ((i = 0; i < step_at; i++)); do tap Down; done
wait_spoken_line step
forget_spoken
record_start step.wav
sink_from_now step.wav
tap Return
wait_sink s 10 "step.ogg was not heard after Enter"
sleep 0.5 # heard for a while before Space
tap space
sleep 0.8 # and a while after it, where a sound that played on would show
record_stop
assert_between 430 450 "$(sound_freq step.wav)" "Hz of step.ogg"
trim_silence step.wav step_heard.wav
assert_between 0.4 1.3 "$(sound_duration step_heard.wav)" "seconds of the 3 s sound heard before Space"
expect_spoken_lines "nothing said when the menu comes back" ""
record_start again.wav
sink_from_now again.wav
tap Return
wait_sink 's{10}' 10 "a fifth of a second of step.ogg was not heard after Enter"
tap space
# The sound stops, and the menu is back to take Escape.
wait_sink 's{10}.*q{3}$' 10 "step.ogg did not stop after Space"
record_stop
assert_between 430 450 "$(sound_freq again.wav)" "Enter again plays step: the menu came back on it"
tap Escape
expect_exit 0
assert_eq returned "$(cat result)" "Escape leaves the learn-sounds menu"

echo "# back to main menu returns; a missing folder offers only the way back"
forget_spoken
rm -f result errors.log
start_program "$TQX_HOST" learn.lua no-such-folder
find_window >/dev/null
wait_spoken_line "back to main menu"
tap Down
wait_spoken_match '^back to main menu$' 5
tap Return
expect_exit 0
assert_eq returned "$(cat result)" "choosing back to main menu returns"
expect_spoken_lines "the only item" "$intro" "back to main menu" "back to main menu"
grep -qx "Could not open directory .*no-such-folder!" errors.log || fail "no log line"
echo "ok: the missing folder is logged"
echo "all learn-sounds checks passed"
