#!/usr/bin/env bash
# Minigames that crash the program or hold it where no hook reaches (the interpreter's own crash,
# one long pattern match, loops in finalizers, one of them run as the shell collects what the
# game left, blocking calls, a score posted with a long wait to a server that never answers), and
# a crash of the shell itself. The supervisor starts the game again straight into the main menu,
# without the logo, with one sentence that names the game; the house and the log of the crashed
# run are kept, and what a held game started is gone. A request to a server that never answers
# fails within the request's own bound, and the player stays in the game's menu. A game that
# crashes three times as it starts is not started again.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"

list_intro="Select a game from this room..."
restarted=", and Gloam Manor has started again."

game_folder menu_select.opus menu_move.opus menu_music.opus 3qx_logo.opus
house_offline
_house_server silent stuck_house_server.lua silent "$SCRATCH/silent.port"
# The server is for the games; the shell's own house download stays offline.
house_offline
mkdir -p "$(dirname "$(house_file)")"
cat >"$(house_file)" <<'EOF2'
[{"name":"vault","sound":"","testing":0,"games":[
   {"name":"crasher","testing":false},{"name":"matcher","testing":false},
   {"name":"finalizer","testing":false},{"name":"ffi finalizer","testing":false},
   {"name":"sleeper","testing":false},{"name":"commander","testing":false},
   {"name":"poster","testing":false},{"name":"trickler","testing":false},
   {"name":"leaver","testing":false}]}]
EOF2

cat >extras/crasher <<'EOF2'
function run_game_crasher()
  local function f(s) return (string.gsub(s, ".", f)) end
  f("x")
end
EOF2
cat >extras/matcher <<'EOF2'
function run_game_matcher()
  return string.find(string.rep("a", 5000), ".-.-.-.-b")
end
EOF2
cat >extras/finalizer <<'EOF2'
function run_game_finalizer()
  local p = newproxy(true)
  getmetatable(p).__gc = function() while true do end end
  p = nil
  collectgarbage()
  collectgarbage()
end
EOF2
cat >"extras/ffi finalizer" <<'EOF2'
function run_game_ffi_finalizer()
  local ffi = require("ffi")
  local p = ffi.gc(ffi.new("char[1]"), function() while true do end end)
  p = nil
  collectgarbage()
  collectgarbage()
end
EOF2
cat >extras/sleeper <<'EOF2'
function run_game_sleeper()
  sr:speak_any_interrupt("Sleeper sleeps.")
  require("socket").sleep(60)
end
EOF2
cat >extras/commander <<'EOF2'
function run_game_commander()
  os.execute("sleep 61.5")
end
EOF2
# The score server accepts and never answers.
cat >extras/poster <<'EOF2'
function run_game_poster()
  local f = io.open("silent.port")
  local port = f:read("*l")
  f:close()
  local body, err = http.request("http://127.0.0.1:" .. port .. "/score?points=3")
  sr:speak_any_interrupt("Posting " .. (body and "worked" or "failed: " .. tostring(err)) .. ".")
  tqx.rest(0.5)
  return false
end
EOF2
# This one gives the request the library's old minute: the bound holds all the same.
cat >extras/trickler <<'EOF2'
function run_game_trickler()
  http.TIMEOUT = 60
  local f = io.open("silent.port")
  local port = f:read("*l")
  f:close()
  http.request("http://127.0.0.1:" .. port .. "/score?points=3")
end
EOF2

# Returns at once, leaving in a global an object whose finalizer never ends: it runs when the
# shell collects what the game made.
cat >extras/leaver <<'EOF2'
function run_game_leaver()
  left_behind = newproxy(true)
  getmetatable(left_behind).__gc = function() while true do end end
  return false
end
EOF2

# to_vault: from the main menu to the vault's game list.
to_vault() {
  forget_spoken; tap Return
  wait_spoken_line "Select a room of the house"
  wait_spoken_line vault
  forget_spoken; tap Return
  wait_spoken_line "$list_intro"
  wait_spoken_line crasher
  position=1
}
# to_game POSITION NAME: from the game list, the menu of the game at POSITION.
to_game() {
  while ((position < $1)); do
    forget_spoken; tap Down
    position=$((position + 1))
  done
  wait_spoken_line "$2"
  forget_spoken; tap Return
  wait_spoken_line "Select an option from the menu"
  wait_spoken_line Play
}
# back_in_menus SENTENCE: the game starts again, says SENTENCE and opens the main menu at once,
# with the house and the crashed run's log kept; then the vault again.
back_in_menus() {
  local started=$SECONDS
  wait_spoken_line "$1" 20
  echo "told after $((SECONDS - started)) s"
  PROGRAM_WINDOW=
  find_window >/dev/null || fail "the game did not start again"
  wait_spoken_line "Select an option from the menu by pressing enter." 10
  wait_spoken_line "Single game play"
  echo "in the main menu $((SECONDS - started)) s after Play"
  assert_eq "$house_sum" "$(house_now)" "the house after the restart"
  grep -q "Resources path:" errors.log || fail "the log starts afresh: $(cat errors.log)"
  to_vault
}
# crashes POSITION NAME SENTENCE: Play on the game; the program starts again saying SENTENCE.
crashes() {
  echo "--- $2"
  to_game "$1" "$2"
  forget_spoken; tap Return
  back_in_menus "$3"
}

start_game
to_main_menu
# house_now: the saved house in one order of keys (each start saves it anew, in any order).
house_now() {
  luajit - "$(house_file)" <<'LUA'
local json = require("dkjson")
local f = assert(io.open(arg[1]))
local house = assert(json.decode(f:read("*a")))
f:close()
print(json.encode(house, {keyorder = {"name", "sound", "testing", "games"}}))
LUA
}
house_sum=$(house_now)
to_vault

crashes 1 crasher "The game crasher crashed$restarted"
crashes 2 matcher "The game matcher stopped answering$restarted"
log_has "ERR: the script was held: it ran 8 seconds without a rest and could not be stopped"
crashes 3 finalizer "The game finalizer stopped answering$restarted"
crashes 4 "ffi finalizer" "The game ffi finalizer stopped answering$restarted"
crashes 5 sleeper "The game sleeper stopped answering$restarted"
crashes 6 commander "The game commander stopped answering$restarted"
sleep 0.5
if pgrep -fx "sleep 61.5" >/dev/null; then fail "the command the held game started still runs"; fi
echo "ok: the held game's command went with it"

echo "--- a score posted to a server that never answers"
to_game 7 poster
forget_spoken; tap Return
started=$SECONDS
wait_spoken_line "Posting failed: timeout." 10
echo "the request failed after $((SECONDS - started)) s"
wait_spoken_line "Select an option from the menu" 10
forget_spoken; tap Escape
wait_spoken_line "$list_intro"
position=1
crashes 8 trickler "The game trickler stopped answering$restarted"
crashes 9 leaver "The game leaver stopped answering$restarted"

echo "--- leaving a game held in a blocking call"
to_game 5 sleeper
forget_spoken; tap Return
wait_spoken_line "Sleeper sleeps." 10
hold Escape 3
back_in_menus "You left the game sleeper$restarted"

echo "--- a crash of the shell itself"
forget_spoken; tap Escape
wait_spoken_line "Select a room of the house"
forget_spoken; tap Escape
wait_spoken_line "Select an option from the menu by pressing enter."
wait_spoken_line "Single game play"
kill -SEGV "$(program_pid)"
wait_spoken_line "Gloam Manor stopped because of an error and has started again." 20
PROGRAM_WINDOW=
find_window >/dev/null || fail "the game did not start again"
wait_spoken_line "Single game play" 10
quit_game

echo "--- a game that crashes as it starts is not started for ever"
start_game
for i in 1 2 3; do
  ((i == 1)) || { PROGRAM_WINDOW=; find_window >/dev/null || fail "start $i: no window"; }
  kill -SEGV "$(program_pid)"
  sleep 0.5
done
expect_exit 139 15 "the program after three crashes at its start"
grep -q "the game failed 3 times as it started; not starting it again" "$PROGRAM_ERR" ||
  fail "the reason on standard error: $(cat "$PROGRAM_ERR")"
