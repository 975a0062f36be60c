#!/usr/bin/env bash
# Minigames and a house that would take the game away: a room whose walk-in sound is a network
# address, a game that spins for ever, one that eats a megabyte a frame, compiled games (one of
# them damaged), one that clears the shell's globals, one that logs without end. Each is stopped
# or refused like a failing game: the player hears why and its menu comes back. A game that
# works hard but rests often plays to its end.
# Then the cellar: games that would escape the watch (removing its hook, in a coroutine too),
# change the world for the games after them (a strict _G, cleared library functions, a broken
# tqx.rest, memory and open files kept in globals), end the program (os.exit), take a gigabyte at
# once, never read a key, or wait in a long engine call. Each is stopped, or left by holding
# Escape (a press stays the game's own), and the next game and Read instructions still work,
# with the program's memory and open files back where they were.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"

game_intro="Select an option from the menu"
list_intro="Select a game from this room..."

game_folder menu_select.opus menu_move.opus menu_music.opus
house_offline
mkdir -p "$(dirname "$(house_file)")"
cat >"$(house_file)" <<'EOF2'
[{"name":"hall","sound":"udp://127.0.0.1:9","games":[]},
 {"name":"attic","sound":"","testing":0,"games":[
   {"name":"spin","testing":false},{"name":"hog","testing":false},
   {"name":"bytecode","testing":false},{"name":"compiled game","testing":false},
   {"name":"clears","testing":false},
   {"name":"checker","testing":false},{"name":"rester","testing":false},
   {"name":"logger","testing":false}]},
 {"name":"cellar","sound":"","testing":0,"games":[
   {"name":"unhooked","testing":false},{"name":"cohooked","testing":false},
   {"name":"strict","testing":false},{"name":"breaker","testing":false},
   {"name":"keeper","testing":false},{"name":"filer","testing":false},
   {"name":"exiter","testing":false},{"name":"huge","testing":false},
   {"name":"deaf","testing":false},{"name":"asker","testing":false},
   {"name":"fader","testing":false},{"name":"visitor","testing":false}]}]
EOF2
cat >extras/spin <<'EOF2'
function run_game_spin()
  while true do end
end
EOF2
cat >extras/hog <<'EOF2'
function run_game_hog()
  local kept = {}
  while true do
    kept[#kept + 1] = string.rep("x", 2 ^ 20) .. #kept
    tqx.rest(0.001)
  end
end
EOF2
# Compiled, with one byte of its first function's code changed: loaded, it crashes the program.
printf 'function run_game_bytecode()\n  sr:speak_any_interrupt("compiled")\n  return false\nend\n' \
  >compiled_source.txt
luajit -b compiled_source.txt extras/bytecode
printf '\377' | dd of=extras/bytecode bs=1 seek=16 conv=notrunc status=none
# Undamaged, under a name with a space: the shell loads such a game from its listed file.
printf 'function run_game_compiled_game()\n  return false\nend\n' >compiled_source.txt
luajit -b compiled_source.txt "extras/compiled game"
cat >extras/clears <<'EOF2'
function run_game_clears()
  music, sr, select, move, show_message, house, game_menu, run_game = nil
  linear_play, list_available_games, display_file, main_menu = nil
  string, table, pairs, ipairs, type, tostring, unpack, collectgarbage = nil
  tqx = nil
  return false
end
EOF2
cat >extras/checker <<'EOF2'
function run_game_checker()
  if music and sr and select and move and show_message and house and string and table and tqx then
    sr:speak_any_interrupt("The shell's globals are all there.")
  else
    sr:speak_any_interrupt("Some of the shell's globals are missing.")
  end
  tqx.rest(0.5)
  return false
end
EOF2
cat >extras/rester <<'EOF2'
function run_game_rester()
  sr:speak_any_interrupt("Rester works.")
  local clock = tqx.timer(0.001)
  local sum = 0
  while clock.count < 7000 do
    for i = 1, 1e5 do sum = sum + i % 3 end
    tqx.rest(0.01)
  end
  sr:speak_any_interrupt("Rester finished.")
  tqx.rest(1)
  return false
end
EOF2
cat >extras/logger <<'EOF2'
function run_game_logger()
  for i = 1, 200000 do tqx.log("a chatty game logs line " .. i .. "\n") end
  sr:speak_any_interrupt("Logger done.")
  tqx.rest(0.5)
  return false
end
EOF2

cat >extras/unhooked <<'EOF2'
function run_game_unhooked()
  debug.sethook()
  while true do end
end
EOF2
cat >extras/cohooked <<'EOF2'
function run_game_cohooked()
  coroutine.wrap(function()
    debug.sethook()
    while true do end
  end)()
end
EOF2
# The common "strict" idiom: reading or making an undeclared global is an error.
cat >extras/strict <<'EOF2'
function run_game_strict()
  setmetatable(_G, {
    __newindex = function(_, k) error("assignment to undeclared global " .. tostring(k), 2) end,
    __index = function(_, k) error("undeclared global " .. tostring(k), 2) end})
  return false
end
EOF2
cat >extras/breaker <<'EOF2'
function run_game_breaker()
  tqx.keyboard = nil
  string.format = nil
  tqx.rest = function() error("game over", 0) end
  return false
end
EOF2
cat >extras/keeper <<'EOF2'
function run_game_keeper()
  kept = {}
  while true do
    kept[#kept + 1] = string.rep("k", 2 ^ 20) .. #kept
    tqx.rest(0.001)
  end
end
EOF2
cat >extras/filer <<'EOF2'
function run_game_filer()
  handles = {}
  for i = 1, 1024 do handles[#handles + 1] = io.open("README", "r") end
  return false
end
EOF2
cat >extras/exiter <<'EOF2'
function run_game_exiter()
  os.exit(3)
end
EOF2
cat >extras/huge <<'EOF2'
function run_game_huge()
  local s = string.rep("x", 2 ^ 30)
  return #s
end
EOF2
# Rests for ever and reads no key at all.
cat >extras/deaf <<'EOF2'
function run_game_deaf()
  sr:speak_any_interrupt("Deaf is running.")
  while true do tqx.rest(0.01) end
end
EOF2
# Asks before it lets the player go: Escape stays the game's own.
cat >extras/asker <<'EOF2'
function run_game_asker()
  local kb = tqx.keyboard()
  sr:speak_any_interrupt("Asker is running.")
  while true do
    if kb:key_pressed(tqx.keys.KEY_ESCAPE) then
      sr:speak_any_interrupt("Are you sure you want to leave? Press enter to leave.")
      while not kb:key_pressed(tqx.keys.KEY_ENTER) do tqx.rest(0.01) end
      return nil
    end
    tqx.rest(0.01)
  end
end
EOF2
# Waits a minute in one engine call: a fade of the menu music.
cat >extras/fader <<'EOF2'
function run_game_fader()
  sr:speak_any_interrupt("Fader fades.")
  tqx.fade_extended(music, 0, -50, 60)
end
EOF2
# What the games before it left behind: nothing.
cat >extras/visitor <<'EOF2'
function run_game_visitor()
  local ok = rawget(_G, "kept") == nil and rawget(_G, "handles") == nil and
    getmetatable(_G) == nil and type(string.format) == "function" and
    type(tqx.keyboard) == "table" and rawget(_G, "run_game_strict") == nil
  local rested = pcall(tqx.rest, 0.01)
  local clock = tqx.timer(0.001)
  while clock.count < 3000 do tqx.rest(0.01) end
  if ok and rested then
    sr:speak_any_interrupt(string.format("The house is as it was."))
  else
    sr:speak_any_interrupt("Something of an earlier game is left.")
  end
  tqx.rest(0.5)
  return false
end
EOF2

# Few open files, as a player's system may have: the filer takes them all.
ulimit -n 1024
start_game
to_main_menu
forget_spoken; tap Return
wait_spoken_line "Select a room of the house"
wait_spoken_line hall

echo "--- a room whose walk-in sound is a network address opens at once"
forget_spoken; tap Return
wait_spoken_line "$list_intro" 5
wait_spoken_line "You have no games from this room. You can download them by pressing enter here!"
forget_spoken; tap Escape
wait_spoken_line "Select a room of the house"
forget_spoken; tap Down
wait_spoken_line attic
forget_spoken; tap Return
wait_spoken_line "$list_intro"
wait_spoken_line spin

# The game list starts on its first item each time it is shown.
position=1
# to_game POSITION NAME: from the game list, open the menu of the game at POSITION.
to_game() {
  while ((position < $1)); do
    forget_spoken; tap Down
    position=$((position + 1))
  done
  wait_spoken_line "$2"
  forget_spoken; tap Return
  wait_spoken_line "$game_intro"
  wait_spoken_line Play
}
# stopped POSITION NAME: Play on the game; the player hears that it stopped, and its menu.
stopped() {
  echo "--- $2 is stopped"
  to_game "$1" "$2"
  forget_spoken; tap Return
  local started=$SECONDS
  wait_spoken_line "The game $2 stopped because of an error." 20
  echo "stopped after $((SECONDS - started)) s"
  wait_spoken_line "$game_intro" 15
  wait_spoken_line Play
  forget_spoken; tap Escape
  wait_spoken_line "$list_intro"
  position=1
}
# played POSITION NAME LINE: Play on the game; it says LINE and its menu comes back.
played() {
  echo "--- $2 plays"
  to_game "$1" "$2"
  forget_spoken; tap Return
  wait_spoken_line "$3" 20
  wait_spoken_line "$game_intro" 15
  not_spoken_line "The game $2 stopped because of an error."
  forget_spoken; tap Escape
  wait_spoken_line "$list_intro"
  position=1
}

stopped 1 spin
spin_line="ERR: .*extras/spin:2: the script was stopped: it ran 5 seconds without a rest"
grep -q "$spin_line" errors.log ||
  fail "the spin is logged with its place: $(cat errors.log)"
stopped 2 hog
log_has "the script was stopped: its memory passed 512 MB"
stopped 3 bytecode
log_has "ERR: error loading module 'bytecode' from file './extras/bytecode':"
stopped 4 "compiled game"
assert_eq 2 "$(grep -c "attempt to load chunk with wrong mode" errors.log)" \
  "both compiled games refused as compiled"
played 5 clears "$game_intro"
played 6 checker "The shell's globals are all there."
played 7 rester "Rester finished."
played 8 logger "Logger done."
size=$(stat -c %s errors.log)
assert_between 1000000 1048576 "$size" "errors.log size after the chatty game"
assert_eq 1 "$(grep -c 'The log is full (1 MB): later messages are not written.' errors.log)" \
  "the notice, once"
assert_eq "The log is full (1 MB): later messages are not written." "$(tail -n 1 errors.log)" \
  "the notice ends the log"

echo "--- the cellar"
forget_spoken; tap Escape
wait_spoken_line "Select a room of the house"
wait_spoken_line hall
forget_spoken; tap Down
wait_spoken_line attic
forget_spoken; tap Down
wait_spoken_line cellar
forget_spoken; tap Return
wait_spoken_line "$list_intro"
wait_spoken_line unhooked
game=$(program_pid)
# rss_kb, fds: the program's memory in use and its open files.
rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$game/status"; }
fds() { find "/proc/$game/fd" -mindepth 1 -maxdepth 1 | wc -l; }
rss_before=$(rss_kb)
fds_before=$(fds)
echo "figures: before the cellar: $rss_before kB in use, $fds_before open files"

# Every stop below is told within 15 s of Play: 5 s of the rest limit and the look after it.
stopped 1 unhooked
stopped 2 cohooked
played 3 strict "$game_intro"
played 4 breaker "$game_intro"
# (The chatty game has filled the log by now: what follows is heard, not read there.)
stopped 5 keeper
played 6 filer "$game_intro"
echo "--- os.exit in a game ends the game only"
played 7 exiter "$game_intro"
echo "--- a gigabyte at once is refused before it is taken"
peak_before=$(awk '/^VmHWM:/ { print $2 }' "/proc/$game/status")
stopped 8 huge
peak_after=$(awk '/^VmHWM:/ { print $2 }' "/proc/$game/status")
echo "figures: peak memory $peak_before kB before the gigabyte, $peak_after kB after"
assert_between 0 262144 "$((peak_after - peak_before))" "kB the peak grew by"

echo "--- a game that reads no key is left by holding Escape"
to_game 9 deaf
forget_spoken; tap Return
wait_spoken_line "Deaf is running." 10
for key in Escape q End BackSpace alt+F4 ctrl+q ctrl+c; do tap "$key"; done
sleep 2
not_spoken_line "You left the game."
not_spoken_line "$game_intro"
forget_spoken
started=$SECONDS
hold Escape 2.5
wait_spoken_line "You left the game." 5
echo "left after $((SECONDS - started)) s of holding"
wait_spoken_line "$game_intro" 10
not_spoken_line "The game deaf stopped because of an error."
forget_spoken; tap Escape
wait_spoken_line "$list_intro"
position=1

echo "--- a press of Escape is still the game's own"
to_game 10 asker
forget_spoken; tap Return
wait_spoken_line "Asker is running." 10
forget_spoken; tap Escape
wait_spoken_line "Are you sure you want to leave? Press enter to leave." 5
not_spoken_line "You left the game."
forget_spoken; tap Return
wait_spoken_line "$game_intro" 10
not_spoken_line "You left the game."
forget_spoken; tap Escape
wait_spoken_line "$list_intro"
position=1

echo "--- a game in a long engine wait is left at once"
to_game 11 fader
forget_spoken; tap Return
wait_spoken_line "Fader fades." 10
forget_spoken
hold Escape 2.5
wait_spoken_line "You left the game." 3
wait_spoken_line "$game_intro" 10
forget_spoken; tap Escape
wait_spoken_line "$list_intro"
position=1

played 12 visitor "The house is as it was."
rss_after=$(rss_kb)
fds_after=$(fds)
echo "figures: after the cellar: $rss_after kB in use, $fds_after open files"
assert_between 0 $((rss_before + 65536)) "$rss_after" "kB in use after the cellar"
assert_between 0 $((fds_before + 2)) "$fds_after" "open files after the cellar"

echo "--- the shell still runs: Read instructions, then out"
forget_spoken; tap Escape
wait_spoken_line "Select a room of the house"
forget_spoken; tap Escape
wait_spoken_line "Select an option from the menu by pressing enter."
forget_spoken; tap Down Down Down
wait_spoken_line "Read instructions"
forget_spoken; tap Return
wait_spoken_prefix "Welcome to Gloam Manor" 10
not_spoken_line "The file README is missing. Information unavailable."
forget_spoken; tap Return
wait_spoken_line "Select an option from the menu by pressing enter."
quit_game
