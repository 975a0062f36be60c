# shellcheck shell=bash
# Helpers for the game shell's whole-program tests (sourced after tests/rig/lib.sh): a scratch
# game folder, tiny test minigames, a house served on 127.0.0.1, getting past the logo, and menu
# steps checked by what is spoken.
: "${GLOAM_MANOR:?}" "${GAME_DIR:?}" "${SRC_DIR:?}"
# A whole visit through the menus outlasts the rig's default bound on one program.
export RIG_TIMEOUT=${RIG_TIMEOUT:-240}

# Where the game keeps its house (Allegro's user data path under the XDG data home).
house_file() { printf '%s\n' "$XDG_DATA_HOME/3QX Solutions/Gloam Manor/house.json"; }

# shell_scratch [SOUND...]: a fresh working folder with the game's texts and its sounds linked
# in: all of them, or only the named files of sounds/ (the others are then silent by absence).
shell_scratch() {
  rig_scratch
  mkdir -p sounds extras
  local f
  if [ $# -eq 0 ]; then
    for f in "$GAME_DIR"/sounds/*; do [ -e "$f" ] && ln -s "$f" sounds/; done
  else
    for f in "$@"; do ln -s "$GAME_DIR/sounds/$f" sounds/; done
  fi
  cp "$GAME_DIR/README" "$GAME_DIR/credits.txt" .
}

# make_game NAME [RESULT]: a minigame in extras/ that appends "NAME ARGCOUNT" to ran.txt and
# returns the Lua expression RESULT.
make_game() {
  local name=$1 result=${2:-nil}
  local id=${name// /_}
  cat >"extras/$name" <<EOF
function run_game_$id(...)
  local f = assert(io.open("ran.txt", "a"))
  f:write("$name ", #{...}, "\n")
  f:close()
  return $result
end
EOF
}

ran() { cat ran.txt 2>/dev/null || true; }

# house_offline: the game-info server is unreachable (nothing listens on port 1).
house_offline() { export GLOAM_MANOR_HOUSE_URL=http://127.0.0.1:1/gloam-manor-v2.json; }

# house_serve BODYFILE: serve BODYFILE (read anew per request; a 404 page while it is missing) and
# point the game at it. Requests are appended to $SCRATCH/requests.
house_serve() {
  local portfile=$SCRATCH/server.port
  rm -f "$portfile"
  luajit "$SRC_DIR/tests/e2e/house_server.lua" "$1" "$portfile" "$SCRATCH/requests" \
    </dev/null >"$SCRATCH/server.log" 2>&1 &
  local pid=$!
  rig_on_exit "kill $pid 2>/dev/null; wait $pid 2>/dev/null"
  local i
  for ((i = 0; i < 200; i++)); do
    [ -s "$portfile" ] && break
    kill -0 "$pid" 2>/dev/null || rig_fail "house server died: $(cat "$SCRATCH/server.log")"
    sleep 0.05
  done
  [ -s "$portfile" ] || rig_fail "house server did not start"
  GLOAM_MANOR_HOUSE_URL="http://127.0.0.1:$(cat "$portfile")/gloam-manor-v2.json"
  export GLOAM_MANOR_HOUSE_URL
}

# said TEXT [SECONDS]: wait (default 10 s) until exactly TEXT was spoken as one message.
said() {
  local text=$1 limit=${2:-10} i
  for ((i = 0; i < limit * 20; i++)); do
    grep -Fxq -- "$text" "$RIG_SPOKEN" && { echo "ok: spoken: $text"; return 0; }
    sleep 0.05
  done
  echo "spoken so far:" >&2
  sed 's/^/  | /' "$RIG_SPOKEN" >&2
  [ -f errors.log ] && { echo "errors.log:" >&2; sed 's/^/  | /' errors.log >&2; }
  rig_fail "not spoken within $limit s: $text"
}

# not_said TEXT: TEXT has not been spoken (since the last clear).
not_said() {
  grep -Fxq -- "$1" "$RIG_SPOKEN" && rig_fail "spoken but should not be: $1"
  echo "ok: not spoken: $1"
}

# hold KEY: a key press a person would make (down, 0.1 s, up); loops that poll the keyboard miss
# a press and release that both arrive between two polls.
# When the press ended the program, its window is gone: release the key all the same, or the X
# server goes on repeating it into the next program.
hold() {
  rig_keydown "$1" || rig_fail "keydown $1"
  rig_keyup "$1" 2>/dev/null || xdotool keyup "$1" || rig_fail "keyup $1"
}

# press KEY...: forget what was spoken, then press the keys (menus act on key-down).
press() {
  rig_spoken_clear
  rig_key "$@" || rig_fail "could not press $*"
}

# game_start [ARGS...]: start the game in the scratch folder and find its window.
game_start() {
  rig_spoken_clear
  _house_stamp=$(stat -c %y "$(house_file)" 2>/dev/null || echo none)
  rig_start "$GLOAM_MANOR" "$@"
  rig_window >/dev/null || rig_fail "the game opened no window"
}

# logo_running: wait until the game has saved its house, which it does just before the logo
# starts listening for keys; then allow a moment for that.
logo_running() {
  local i
  for ((i = 0; i < 400; i++)); do
    [ "$(stat -c %y "$(house_file)" 2>/dev/null || echo none)" != "$_house_stamp" ] && break
    sleep 0.05
  done
  [ "$(stat -c %y "$(house_file)" 2>/dev/null || echo none)" != "$_house_stamp" ] ||
    rig_fail "the game did not save its house within 20 s"
  sleep 0.3
}

# house_saved_at: when the house was last saved, in seconds since the epoch.
house_saved_at() { stat -c %.9Y "$(house_file)"; }

now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }'; }

# to_main_menu: skip the logo with Space, held like a person's press and repeated until the menu
# is heard (Space does nothing in a menu), and wait for the main menu's first item.
to_main_menu() {
  local i
  for ((i = 0; i < 150; i++)); do
    grep -Fxq "Single game play" "$RIG_SPOKEN" && break
    { rig_keydown space && rig_keyup space; } >/dev/null 2>&1 || true
  done
  said "Select an option from the menu by pressing enter."
  said "Single game play"
}

# quit_game: Escape in the main menu; the game must end with status 0.
quit_game() {
  press Escape
  local st
  st=$(rig_wait_exit 20) || rig_fail "the game did not end after Escape in the main menu"
  rig_assert_eq 0 "$st" "exit status"
}

# log_has TEXT: errors.log contains TEXT (fixed string).
log_has() {
  grep -Fq -- "$1" errors.log || rig_fail "errors.log lacks [$1]: $(cat errors.log)"
  echo "ok: logged: $1"
}
log_lacks() {
  if grep -Fq -- "$1" errors.log; then rig_fail "errors.log has [$1]: $(cat errors.log)"; fi
  echo "ok: not logged: $1"
}

# room_names FILE: the room names of a house document, one a line (read with the system's dkjson).
room_names() {
  luajit - "$1" <<'LUA'
local f = assert(io.open(arg[1]))
local text = f:read("*a")
f:close()
for _, room in ipairs(require("dkjson").decode(text)) do print(room.name) end
LUA
}

# house_stuck MODE: point the game at a server on 127.0.0.1 that never answers properly (MODE
# silent, trickle or endless: see stuck_house_server.lua).
house_stuck() {
  local portfile=$SCRATCH/stuck.port
  rm -f "$portfile"
  luajit "$SRC_DIR/tests/e2e/stuck_house_server.lua" "$1" "$portfile" \
    </dev/null >"$SCRATCH/stuck.log" 2>&1 &
  local pid=$!
  rig_on_exit "kill $pid 2>/dev/null; wait $pid 2>/dev/null"
  local i
  for ((i = 0; i < 200; i++)); do
    [ -s "$portfile" ] && break
    sleep 0.05
  done
  [ -s "$portfile" ] || rig_fail "stuck house server did not start: $(cat "$SCRATCH/stuck.log")"
  GLOAM_MANOR_HOUSE_URL="http://127.0.0.1:$(cat "$portfile")/gloam-manor-v2.json"
  export GLOAM_MANOR_HOUSE_URL
}
