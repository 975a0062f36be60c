#!/usr/bin/env bash
# The credits and instructions screens read from the resources directory, and open_url.
set -euo pipefail
: "${TQX_HOST:?}" "${SRC_DIR:?}"
source "$SRC_DIR/tests/e2e/lib.sh"
scratch

# The resources directory is the program's own: a copy of the host in a folder of the test's.
mkdir res
cp "$TQX_HOST" res/tqx-host
host=$SCRATCH/res/tqx-host

cat >screen.lua <<'LUA'
tqx.game_window("Screen test", true)
tqx[tqx.arg[3]]()
local f = io.open("result", "w")
f:write("returned\n")
f:close()
LUA
credits_prompt="Use your arrow keys to review the credits, and enter to return to the main menu."
manual_prompt="Use your arrow keys to review the instructions, and enter to return to the main menu."

echo "# credits.txt: one item per line with its terminator, a blank line, a last line without one"
printf 'Made by ghosts\n\nLast line' >res/credits.txt
forget_spoken
rm -f result
start_program "$host" screen.lua credits
find_window >/dev/null
wait_spoken_line "Made by ghosts"
tap Down
wait_spoken_count 5 # the blank line: its text and its terminator, both empty
tap Down
wait_spoken_line "Last line"
tap Down
wait_spoken_count 8 # the first line again, with its terminator
tap Return
expect_exit 0
assert_eq returned "$(cat result)" "the screen returns on Enter"
# The record holds a message per line: a spoken terminator shows as an empty line after its text.
expect_spoken_lines "prompt, then the lines as read, terminators included" \
  "$credits_prompt" "Made by ghosts" "" "" "" "Last line" "Made by ghosts" ""

echo "# manual.txt, left with Escape"
printf 'Press space to jump.\n' >res/manual.txt
forget_spoken
rm -f result
start_program "$host" screen.lua instructions
find_window >/dev/null
wait_spoken_line "Press space to jump."
tap Escape
expect_exit 0
expect_spoken_lines "the instructions prompt and the line" "$manual_prompt" "Press space to jump." ""

echo "# an empty file: the prompt alone, Enter returns"
: >res/credits.txt
forget_spoken
rm -f result
start_program "$host" screen.lua credits
find_window >/dev/null
wait_spoken_line "$credits_prompt"
tap Down Return
expect_exit 0
assert_eq returned "$(cat result)" "the empty screen returns"
expect_spoken_lines "only the prompt" "$credits_prompt"

echo "# a missing file: returns at once, nothing said or logged"
rm res/manual.txt
forget_spoken
rm -f result errors.log
start_program "$host" screen.lua instructions
expect_exit 0
assert_eq returned "$(cat result)" "returns without keys"
sleep 0.3 # a grace period for any speech still on its way
expect_spoken_lines "nothing said" ""
assert_eq "" "$(cat errors.log)" "nothing logged"

echo "# open_url: the address reaches xdg-open whole, as its one argument, with no shell"
fake_xdg_open
url="https://example.org/a b'c;d\"e \$(touch pwned) & \`touch pwned2\` | x"
cat >url.lua <<'LUA'
local f = io.open("result", "w")
f:write(tostring(tqx.open_url(tqx.arg[3])), "\n")
f:close()
LUA
rm -f result
timeout 20 "$TQX_HOST" url.lua "$url"
assert_eq true "$(cat result)" "open_url returns true when the opener succeeds"
assert_eq "$url" "$(cat xdg-open.args)" "the one argument the opener got"
[[ ! -e pwned && ! -e pwned2 ]] || fail "a shell ran part of the address"
echo "ok: nothing in the address was run"

echo "# open_url: a failing opener, and none at all, give false"
printf '#!/bin/sh\nexit 3\n' >"$SCRATCH/bin/xdg-open"
timeout 20 "$TQX_HOST" url.lua "https://example.org/"
assert_eq false "$(cat result)" "opener exit status 3"
rm "$SCRATCH/bin/xdg-open"
timeout 20 env PATH="$SCRATCH/bin" "$TQX_HOST" url.lua "https://example.org/"
assert_eq false "$(cat result)" "no opener on PATH"
echo "# open_url: an address that the opener would read as an option is not handed to it"
fake_xdg_open
rm -f xdg-open.args
for option in -x --help --version; do
  timeout 20 "$TQX_HOST" url.lua "$option"
  assert_eq false "$(cat result)" "open_url($option)"
done
[[ ! -e xdg-open.args ]] || fail "the opener was started with: $(cat xdg-open.args)"
echo "ok: the opener never saw them"

echo "# open_url: a browser that stays open does not hold the game, and leaves no zombie"
# The browser stays until the script, back from open_url, lets it go (or 8 s have passed); it
# leaves its PID in browser.pid.
cat >"$SCRATCH/bin/xdg-open" <<EOF
#!/bin/sh
printf '%s\n' "\$1" >>"$SCRATCH/xdg-open.args"
echo \$\$ >"$SCRATCH/browser.pid"
for i in \$(seq 160); do
  [ -e "$SCRATCH/browser.go" ] && break
  sleep 0.05
done
echo closed >"$SCRATCH/browser.closed"
EOF
cat >stays.lua <<'LUA'
local ffi = require("ffi")
ffi.cdef [[
  struct gloam_ts { long tv_sec; long tv_nsec; };
  int clock_gettime(int clock, struct gloam_ts* ts);
  int getpid(void);
]]
local function now()
  local ts = ffi.new("struct gloam_ts")
  ffi.C.clock_gettime(1, ts)
  return tonumber(ts.tv_sec) + tonumber(ts.tv_nsec) * 1e-9
end
local f = io.open("result", "w")
local start = now()
f:write(tostring(tqx.open_url("https://example.org/stays")), " ")
f:write(string.format("%.1f", now() - start), "\n")
f:flush()
io.open("browser.go", "w"):close()
-- The browser has ended (it is gone, or a zombie if this process were its parent).
local function browser_ended()
  local file = io.open("browser.pid")
  if not file then return false end
  local pid = file:read("*l")
  file:close()
  if not pid or pid == "" then return false end
  local stat = io.open("/proc/" .. pid .. "/stat")
  if not stat then return true end
  local state = stat:read("*l"):match("%) (%a)")
  stat:close()
  return state == "Z"
end
for _ = 1, 1000 do
  if browser_ended() then break end
  tqx.rest(0.01)
end
-- The states of this process's children (the ps that reports them among them).
local ps = io.popen("ps -o stat= --ppid " .. ffi.C.getpid())
f:write(ps:read("*a"))
ps:close()
f:close()
LUA
rm -f xdg-open.args
timeout 60 "$TQX_HOST" stays.lua
read -r answer took <result
assert_eq true "$answer" "open_url with a browser that stays"
assert_between 0 6 "$took" "seconds open_url held the game (the browser stays until let go)"
assert_eq https://example.org/stays "$(cat xdg-open.args)" "the browser got the address"
[[ -e browser.closed ]] || fail "the browser was not left to run to its end"
if tail -n +2 result | grep -q Z; then fail "a zombie child is left: $(tail -n +2 result)"; fi
echo "ok: the browser ran to its end and no zombie child is left"
echo "all text screen and open_url checks passed"
