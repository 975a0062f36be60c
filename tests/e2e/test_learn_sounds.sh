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
# Hearing as it comes: what reaches the sink, read from the recording record_start is still
# writing (a 44-byte header, then 48 kHz in two 16-bit channels), one letter a 20 ms block:
# s for sound (louder than -60 dBFS), q for quiet.
# sink_from_now FILE: the letters start afresh from what FILE holds now.
sink_from_now() {
  local size
  size=$(stat -c %s "$1")
  _sink_file=$1 _sink_at=$((44 + (size - 44) / 4 * 4)) _sink_heard=
}
_sink_read() {
  local blocks
  blocks=$((($(stat -c %s "$_sink_file") - _sink_at) / 3840))
  ((blocks > 0)) || return 0
  _sink_heard+=$(od -An -v -td2 -w3840 -j "$_sink_at" -N $((blocks * 3840)) "$_sink_file" |
    awk '{ p = 0; for (i = 1; i <= NF; i++) p += $i * $i
      printf "%s", (p / NF > 1073741824e-6 ? "s" : "q") }')
  _sink_at=$((_sink_at + blocks * 3840))
}
# wait_sink ERE SECONDS WHAT: wait until the letters since sink_from_now match ERE ('s' for any
# sound, 'q{10}s' for a sound after a fifth of a second of quiet).
wait_sink() {
  local deadline
  deadline=$(deadline_in "$2")
  until _sink_read && [[ $_sink_heard =~ $1 ]]; do
    before "$deadline" || fail "$3 within $2 s (heard: $_sink_heard)"
    sleep 0.02
  done
}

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
