-- The watch cannot be escaped: a script that removes the hook is stopped all the same, and what
-- no hook reaches ends the process a few seconds past the bound.
local t = require("testlib")
-- The suite sets the watch's limit to a fraction of a second (GLOAM_MANOR_REST_LIMIT); the real
-- 5 s limit is tested by test_script_watch_real_limit. A held process ends 3 s past it.
local limit = tonumber(os.getenv("GLOAM_MANOR_REST_LIMIT")) or 5

local clock, timed = t.clock, t.guarded

-- A script that removes "the" hook, in the guarded function or in a coroutine, or installs one of
-- its own, is stopped all the same.
local unhooked = {
  {"debug.sethook() before a loop", function()
    debug.sethook()
    while true do end
  end},
  {"debug.sethook() in a coroutine", function()
    local co = coroutine.wrap(function()
      debug.sethook()
      while true do end
    end)
    co()
  end},
  {"a count hook of the script's own, then a loop", function()
    debug.sethook(function() end, "", 1000)
    while true do end
  end},
}
for _, case in ipairs(unhooked) do
  local ok, err, seconds = timed(case[2])
  debug.sethook()
  t.eq(ok, false, case[1] .. ": stopped")
  t.truthy(string.find(tostring(err), "without a rest", 1, true), case[1] .. ": says why (" ..
    tostring(err) .. ")")
  t.truthy(seconds >= limit, case[1] .. ": stopped after the limit, took " .. seconds)
end

-- What no hook reaches ends the process a few seconds past the bound, with the reason in the
-- log: a long call into C, a loop in a finalizer, a command waited on (which a process that
-- leads its own group ends with it), a read of the standard input.
local host = tqx.arg[1]
local held = {
  {"a long call into C",
    'string.find(string.rep("a", 5000), ".-.-.-.-b")'},
  {"a loop in a finalizer",
    'local p = newproxy(true) getmetatable(p).__gc = function() while true do end end ' ..
    'p = nil collectgarbage() collectgarbage()'},
  {"a blocking call", 'os.execute("sleep 30")'},
  -- Blocked inside the standard input's lock: a FIFO opened for reading and writing never ends.
  {"a read of the standard input", 'io.read()', "mkfifo in.fifo && exec <>in.fifo && "},
}
for i, case in ipairs(held) do
  local dir = os.getenv("TEST_SCRATCH") .. "/held" .. i
  os.execute("mkdir -p " .. dir)
  local script = io.open(dir .. "/held.lua", "w")
  script:write("tqx.guarded_call(function() " .. case[2] .. " end)\nprint('came back')\n")
  script:close()
  local c = clock()
  local run = io.popen("cd " .. dir .. " && " .. (case[3] or "") .. "setsid -w " .. host ..
    " held.lua 2>&1; echo status $?")
  local out = run:read("*a")
  run:close()
  local seconds = c.count / 1000
  t.truthy(string.find(out, "status 75", 1, true), case[1] .. ": ends the process (" .. out ..
    ")")
  t.truthy(seconds >= limit + 3, case[1] .. ": after the bound and its 3 s grace, took " ..
    seconds)
  local log = io.open(dir .. "/errors.log", "r")
  local logged = log and log:read("*a") or ""
  if log then log:close() end
  t.truthy(string.find(logged, "ERR: the script was held: ", 1, true), case[1] ..
    ": the log says why (" .. logged .. ")")
  t.truthy(not string.find(out, "came back", 1, true), case[1] .. ": nothing ran after it")
end
print("script watch held: all cases passed")
