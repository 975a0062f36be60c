# Shared steps of the menu tests: test sounds, script runs with a window, what was said.
# Source after tests/rig/lib.sh.

# tone FILE SECONDS HZ: a mono sine tone, made fresh for the test.
tone() {
  sox -n -r 44100 -c 1 -b 16 "$1" synth "$2" sine "$3" vol 0.5
}

# opus_tone FILE SECONDS HZ: the same as Ogg Opus, the game's own format.
opus_tone() {
  local wav=${1%.*}.tmp.wav
  tone "$wav" "$2" "$3"
  ffmpeg -loglevel error -y -i "$wav" -c:a libopus -f ogg "$1"
  rm -f "$wav"
}

# start_script FILE.lua: run a script on the test host, wait for its window and focus it.
start_script() {
  rig_spoken_clear
  rig_start "$TQX_HOST" "$1"
  rig_window >/dev/null || rig_fail "no window for $1"
}

# expect_spoken WHAT LINE...: the speech record holds exactly these lines, in this order.
expect_spoken() {
  local what=$1
  shift
  rig_assert_eq "$(printf '%s\n' "$@")" "$(rig_spoken)" "$what"
}

# wait_said PATTERN: a line matching the whole PATTERN was spoken (10 s at most).
wait_said() {
  rig_wait_spoken "^$1\$" 10 || rig_fail "not spoken: $1"
}

# finish [SECONDS]: the program ends by itself with status 0.
finish() {
  local st
  st=$(rig_wait_exit "${1:-15}") || rig_fail "the program did not end"
  rig_assert_eq 0 "$st" "exit status"
}

# window_shot FILE: the game window's pixels as raw RGB, 640 by 480.
window_shot() {
  local X=0 Y=0
  eval "$(xdotool getwindowgeometry --shell "$RIG_WINDOW" | grep -E '^[XY]=')"
  ffmpeg -loglevel error -y -f x11grab -video_size 640x480 -i "$DISPLAY+$X,$Y" -frames:v 1 \
    -f rawvideo -pix_fmt rgb24 "$1"
}

# colour_rows FILE R G B: "count first-row last-row" of the pixels of exactly that colour.
colour_rows() {
  od -An -v -tu1 -w3 "$1" | awk -v r="$2" -v g="$3" -v b="$4" '
    $1 == r && $2 == g && $3 == b { y = int((NR - 1) / 640); n++; if (n == 1 || y < lo) lo = y; if (y > hi) hi = y }
    END { if (n) print n, lo, hi; else print 0, "-", "-" }'
}

# tap KEY: press KEY for 0.1 s. The release goes to the X server, not to the window, so it
# cannot fail when the press has already ended the program (a held key would stay down).
tap() {
  _rig_win || return 1
  xdotool keydown --window "$RIG_WINDOW" "$1"
  sleep 0.1
  xdotool keyup "$1"
  sleep "${RIG_KEY_DELAY:-0.1}"
}
