#!/usr/bin/env bash
# What it costs the shell to start and end a minigame as a guest (shell/guest_world.lua): the
# snapshot of the script world before the game, putting it back after, the watch's start and end
# (tqx.guarded_call with its thread), and the collection of what the game made; then the whole
# round of an empty game as the shell plays it, against the bare call. With the shell's modules
# loaded, as in the game.
#
#   bench/game_start.sh [BUILD_DIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(cd "${1:-out}" && pwd)
runs=${2:-50}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/sounds" "$dir/extras"
cat >"$dir/bench.lua" <<'LUA'
local runs = tonumber(tqx.arg[#tqx.arg]) or 50
-- The shell as the game has it, offline.
package.loaded.house_http = {get = function() return nil, "offline" end}
require("start_shell")()
local guest = require("guest_world")
local gettime = require("socket").gettime
-- Milliseconds, the fastest of the runs.
local function best(f)
  local fastest = math.huge
  for _ = 1, runs do
    local t0 = gettime()
    f()
    fastest = math.min(fastest, (gettime() - t0) * 1000)
  end
  return fastest
end
local tables = 0
for _ in pairs(guest.snapshot().tables) do tables = tables + 1 end
print(string.format("the world: %d tables", tables))
local world
local snap = best(function() world = guest.snapshot() end)
local restore = best(function() guest.restore(world) end)
local watch = best(function() tqx.guarded_call(function() end) end)
local collect = best(function() collectgarbage() collectgarbage() end)
local function empty() return false end
local bare = best(function() empty() end)
local round = best(function()
  local w = guest.snapshot()
  tqx.guarded_call(empty)
  guest.restore(w)
  tqx.guarded_call(function() collectgarbage() collectgarbage() end)
end)
-- A game and its kit are loaded afresh at every play: the largest shipped game, and the kit.
local function load_game()
  for name in pairs(package.loaded) do
    if name:sub(1, 4) == "kit." then package.loaded[name] = nil end
  end
  require("kit.minigame")
  assert(loadfile(respath .. "extras/hag_construct", "t"))
end
local loading = best(load_game)
print(string.format("loading the kit and hag_construct afresh: %.2f ms", loading))
print(string.format("snapshot %.2f ms, restore %.2f ms, watch on and off %.2f ms, " ..
  "two full collections %.2f ms", snap, restore, watch, collect))
print(string.format("an empty game as the shell plays it: %.2f ms (the bare call %.3f ms)",
  round, bare))
LUA
echo "best of $runs runs"
cd "$dir"
"$out/game/tqx-host" "$dir/bench.lua" "$runs" 2>/dev/null
