-- tqx.guarded_call: a call that runs like pcall, and stops code that never rests or fills the
-- interpreter's memory, compiled by the JIT or not, however the code catches errors.
-- The suite runs it twice: with GLOAM_MANOR_REST_LIMIT set to a fraction of a second, for every
-- case that waits out the limit, and once with the real limit of 5 s, for one such case and the
-- memory cases (which need longer than the short limit to fill it).
local t = require("testlib")

local limit = tonumber(os.getenv("GLOAM_MANOR_REST_LIMIT")) or 5
local real_limit = limit == 5
local limit_text = string.format("%g", limit)

local clock, timed = t.clock, t.guarded

-- Code that never rests is stopped once the limit has passed, with the place it ran at.
local spins = {
  {"an empty loop", function() while true do end end},
  {"a compiled numeric loop", function()
    local x = 0
    for i = 1, 1e15 do x = x + i % 7 end
    return x
  end},
  {"nested loops over a table", function()
    local list = {}
    while true do
      for i = 1, 100 do list[i] = i * 2 end
    end
  end},
  {"a loop that catches every error", function()
    while true do pcall(function() while true do end end) end
  end},
  {"a loop in a coroutine, resumed again", function()
    local co = coroutine.wrap(function() while true do end end)
    while true do pcall(co) end
  end},
  {"a loop polling a keyboard", function()
    local kb = tqx.keyboard()
    while not kb:key_pressed(tqx.keys.KEY_ENTER) do end
  end},
  {"a loop of rests of no time", function()
    while true do tqx.rest(0) end
  end},
}
if real_limit then spins = {spins[1]} end
for _, case in ipairs(spins) do
  local ok, err, seconds = timed(case[2])
  t.eq(ok, false, case[1] .. ": stopped")
  t.truthy(string.find(err, "ran " .. limit_text .. " seconds without a rest", 1, true),
    case[1] .. ": says why (" .. tostring(err) .. ")")
  t.truthy(string.find(err, "test_script_watch.lua:", 1, true), case[1] .. ": says where")
  t.truthy(seconds >= limit * 0.98 and seconds < limit + 3, case[1] .. ": stopped after about " ..
    limit_text .. " s, took " .. seconds)
end

-- Memory: a script that keeps a megabyte after another is stopped at 512 MB, resting or not.
local hogs = {
  {"without rests", function()
    local kept = {}
    while true do kept[#kept + 1] = string.rep("x", 2 ^ 20) .. #kept end
  end},
  {"resting between megabytes", function()
    local kept = {}
    while true do
      kept[#kept + 1] = string.rep("y", 2 ^ 20) .. #kept
      tqx.rest(0.0005)
    end
  end},
}
if not real_limit then hogs = {} end
for _, case in ipairs(hogs) do
  local ok, err, seconds = timed(case[2])
  t.eq(ok, false, "memory " .. case[1] .. ": stopped")
  t.truthy(string.find(err, "its memory passed 512 MB", 1, true), "memory " .. case[1] ..
    ": says why (" .. tostring(err) .. ")")
  t.truthy(seconds < 5, "memory " .. case[1] .. ": stopped by memory, not time")
  collectgarbage()
  t.truthy(collectgarbage("count") < 64 * 1024, "memory " .. case[1] .. ": freed after the stop")
end

-- The rest only with the short limit: the watch works the same whatever its limit.
if real_limit then
  print("script watch: all cases passed")
  return
end

-- Garbage is not memory kept: a script that makes a lot of it, resting now and then, goes on.
do
  local ok, made = tqx.guarded_call(function()
    local made = 0
    for _ = 1, 2000 do
      local s = string.rep("z", 2 ^ 20)
      made = made + #s
      tqx.rest(0.0001)
    end
    return made
  end)
  t.eq(ok, true, "two gigabytes of garbage is no hog")
  t.eq(made, 2000 * 2 ^ 20, "its result")
end

-- A script that works hard between rests for longer than the limit in all is left alone.
do
  local c = clock()
  local ok, a, b = tqx.guarded_call(function(x, y)
    local sum = 0
    while c.count < 1400 * limit do
      for i = 1, 1e5 do sum = sum + i % 3 end
      tqx.rest(0.001)
    end
    return x + y, sum > 0
  end, 2, 3)
  t.eq(ok, true, "a script that rests runs to its end")
  t.eq(a, 5, "arguments and first result pass through")
  t.eq(b, true, "second result")
end

-- Like pcall otherwise: an error is returned as it was raised; a table error stays a table.
do
  local ok, err = tqx.guarded_call(function() error("plain failure", 0) end)
  t.eq(ok, false, "an error fails the call")
  t.eq(err, "plain failure", "the error as raised")
  local value = {}
  ok, err = tqx.guarded_call(function() error(value) end)
  t.eq(err, value, "a table error comes back unchanged")
  t.eq(select("#", tqx.guarded_call(function() end)), 1, "no results: true alone")
  t.raises(function() tqx.guarded_call() end, "bad argument #1", "a function is needed")
end

-- Nested calls: the inner one stops, and so does all of the outer one.
do
  local after_inner = false
  local ok, err = tqx.guarded_call(function()
    local inner_ok = tqx.guarded_call(function() while true do end end)
    after_inner = inner_ok
    while true do end
  end)
  t.eq(ok, false, "the outer call is stopped too")
  t.eq(after_inner, false, "the inner call returned false")
  t.truthy(string.find(err, "without a rest", 1, true), "outer error says why")
end

-- Once a guarded call is over, nothing is watched: a long loop outside one runs to its end.
do
  local c = clock()
  local x = 0
  while c.count < 1200 * limit do
    for i = 1, 1e6 do x = x + i % 5 end
  end
  t.truthy(x > 0, "work for longer than the limit outside a guarded call")
end

-- A hook of the script's own runs beside the watch's.
do
  local lines, counts = 0, 0
  local ok, mask, count = tqx.guarded_call(function()
    debug.sethook(function(event)
      if event == "line" then lines = lines + 1 else counts = counts + 1 end
    end, "l", 100)
    local x = 0
    for i = 1, 10000 do
      x = x + i
    end
    local _, m, c = debug.gethook()
    debug.sethook()
    return m, c
  end)
  t.eq(ok, true, "a script's hooks run in a guarded call")
  t.truthy(lines > 100, "its line hook is called (" .. lines .. " lines)")
  t.truthy(counts > 10, "its count hook is called (" .. counts .. " counts)")
  t.eq(mask, "l", "debug.gethook gives the script's mask")
  t.eq(count, 100, "and its count")
  t.eq(debug.gethook(), nil, "no hook is reported once the script removed its own")
end

-- os.exit inside a guarded call ends the call, with what the script asked for; the program and
-- the caller go on.
do
  local ok, err, kind = tqx.guarded_call(function()
    pcall(os.exit, 3)
    os.exit(3)
  end)
  t.eq(ok, false, "os.exit ends the guarded call")
  t.eq(kind, "exit", "the stop is told as an exit")
  t.truthy(string.find(tostring(err), "os.exit(3)", 1, true), "with its status: " ..
    tostring(err))
  local _, _, plain = tqx.guarded_call(function() error("plain") end)
  t.eq(plain, nil, "an ordinary error has no kind of stop")
end

-- Memory: one huge allocation is refused before it is taken, so the process never grows to it.
local function peak_kb()
  local file = io.open("/proc/self/status", "r")
  local text = file:read("*a")
  file:close()
  return tonumber(text:match("VmHWM:%s*(%d+)"))
end
do
  collectgarbage()
  local before = peak_kb()
  local ok, err, seconds = timed(function()
    local huge = string.rep("x", 2 ^ 30)
    return #huge
  end)
  t.eq(ok, false, "a gigabyte string is refused")
  t.truthy(string.find(tostring(err), "not enough memory", 1, true) or
    string.find(tostring(err), "memory would have passed", 1, true), "says why: " .. tostring(err))
  t.truthy(seconds < 2, "at once")
  t.truthy(peak_kb() - before < 256 * 1024, "the process's peak grew by " ..
    (peak_kb() - before) .. " kB only")
  -- A script that catches the refusal is stopped all the same.
  ok, err = tqx.guarded_call(function()
    while true do
      pcall(string.rep, "x", 2 ^ 30)
    end
  end)
  t.eq(ok, false, "catching the refusal does not keep a script going")
  t.truthy(string.find(tostring(err), "memory would have passed 1024 MB", 1, true),
    "the refusal is why: " .. tostring(err))
end

print("script watch: all cases passed")
