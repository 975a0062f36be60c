#!/usr/bin/env bash
# What tqx.guarded_call (the runaway watch the shell runs every minigame under) costs the code it
# watches: the same workloads timed plain and guarded, compiled by the JIT and interpreted, and,
# for scale, the same code with the JIT off.
#
#   bench/guarded_call.sh [BUILD_DIR] [RUNS]
# In the suite: 1
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(cd "${1:-out}" && pwd)
runs=${2:-5}
script=$(mktemp --suffix=.lua)
trap 'rm -f "$script"' EXIT
cat >"$script" <<'LUA'
local runs = tonumber(tqx.arg[#tqx.arg]) or 5
local function step(t, i)
  local v = t[i % 100 + 1]
  v = v * 1.0001 + i
  if v > 1e9 then v = 0 end
  t[i % 100 + 1] = v
  return v
end
local function work(n)
  local t = {}
  for i = 1, 100 do t[i] = i end
  local s = 0
  for i = 1, n do
    local x = step(t, i)
    s = s + x % 7
    if i % 3 == 0 then s = s - 1 end
  end
  local parts = {}
  for i = 1, n / 100 do
    parts[#parts + 1] = tostring(i % 97)
    if #parts > 1000 then parts = {} end
  end
  return s
end
local function best(f)
  local fastest = math.huge
  for _ = 1, runs do
    local c = tqx.timer(0.001)
    f()
    fastest = math.min(fastest, c.count / 1000)
  end
  return fastest
end
local n = 5e7
local function row(name, plain, guarded)
  print(string.format("%-34s plain %.3f s   guarded %.3f s   %+.0f %%", name, plain, guarded,
    (guarded / plain - 1) * 100))
end
row("compiled (JIT on)", best(function() work(n) end),
  best(function() tqx.guarded_call(work, n) end))
jit.off()
row("interpreted (JIT off)", best(function() work(n / 10) end),
  best(function() tqx.guarded_call(work, n / 10) end))
jit.on()
local on = best(function() work(n) end)
jit.off(work)
local off = best(function() work(n / 10) end) * 10
jit.on(work)
print(string.format("for scale, the JIT off instead of on: %.1f times slower", off / on))
LUA
echo "best of $runs runs"
"$out/game/tqx-host" "$script" "$runs"
