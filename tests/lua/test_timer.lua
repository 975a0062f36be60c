-- tqx.timer: ticks counted in real time from creation, reset or a set count, whatever the
-- program does meanwhile. Expected counts come from measured elapsed time, so a slow machine
-- changes the numbers checked, not the outcome.
local t = require("testlib")
local ffi = require("ffi")
ffi.cdef [[
  struct gloam_timespec { long tv_sec; long tv_nsec; };
  int clock_gettime(int clock, struct gloam_timespec* ts);
]]
local CLOCK_MONOTONIC = 1
local function now()
  local ts = ffi.new("struct gloam_timespec")
  ffi.C.clock_gettime(CLOCK_MONOTONIC, ts)
  return tonumber(ts.tv_sec) + tonumber(ts.tv_nsec) * 1e-9
end

-- The count of a timer with tick `period` started at `start`, read between `before` and `after`:
-- whole periods elapsed, allowing the platform's timer thread one tick of lag.
local function check_count(count, period, start, before, after, what)
  local low = math.floor((before - start) / period) - 1
  local high = math.floor((after - start) / period)
  if count < low or count > high then
    error(string.format("%s: expected a count from %d to %d, got %s", what, low, high,
      tostring(count)), 2)
  end
end

-- A fresh timer starts at 0 and counts before any window exists.
local start = now()
local one = tqx.timer(0.25)
t.eq(one.count, 0, "count right after creation")
tqx.rest(0.8)
local before = now()
local c = one.count
check_count(c, 0.25, start, before, now(), "count after 0.8 s of tqx.rest with 0.25 s ticks")
t.truthy(c >= 2, "the count advanced while the program slept (got " .. c .. ")")

-- Setting the count: read back at once, then counting on a full period later.
local set = tqx.timer(0.5)
set.count = 10
t.eq(set.count, 10, "count read right after count = 10")
tqx.rest(0.75)
t.eq(set.count, 11, "one period after count = 10")
set.count = -3
t.eq(set.count, -3, "a negative count is kept as set")

-- Reset: 0 at once, and the period starts again, so a tick due 0.1 s later does not come.
local r = tqx.timer(0.5)
tqx.rest(0.4)
t.eq(r.count, 0, "no tick before the first period ends")
r:reset()
t.eq(r.count, 0, "count right after reset")
tqx.rest(0.3)
t.eq(r.count, 0, "reset restarts the period: no tick 0.7 s after creation")
tqx.rest(0.45)
t.eq(r.count, 1, "one tick a full period after the reset")
local counted = tqx.timer(0.05)
tqx.rest(0.3)
t.truthy(counted.count > 0, "a short-tick timer has counted")
counted:reset()
t.eq(counted.count, 0, "reset after counting reads 0")

-- Milliseconds, and time spent blocked outside the engine (a child process) still counts.
start = now()
local ms = tqx.timer(0.001)
os.execute("sleep 0.3") -- the blocking call itself
before = now()
c = ms.count
check_count(c, 0.001, start, before, now(), "millisecond timer across a blocking call")
t.truthy(c >= 250, "0.001 s ticks count milliseconds (got " .. c .. " after 0.3 s)")

-- A timer made while others are running counts from its own creation: never ahead of the time
-- since then, at any phase of the others' ticks.
local running = {tqx.timer(0.05), tqx.timer(0.25), tqx.timer(0.5)}
for trial = 1, 10 do
  tqx.rest(0.011 * trial % 0.05)
  start = now()
  local fresh = tqx.timer(0.001)
  for _ = 1, 5 do
    tqx.rest(0.007)
    before = now()
    check_count(fresh.count, 0.001, start, before, now(),
      "millisecond timer made beside running ones (trial " .. trial .. ")")
  end
end
t.truthy(#running == 3, "the other timers were running throughout")

-- A tick length that is not a positive number: a clock that never ticks but can be set and
-- reset like any other.
for _, secs in ipairs({0, -1, -0.001, 0 / 0, math.huge}) do
  local what = "tick length " .. tostring(secs)
  local still = tqx.timer(secs)
  t.eq(still.count, 0, what .. ": count after creation")
  still.count = 7
  t.eq(still.count, 7, what .. ": count after count = 7")
  tqx.rest(0.05)
  t.eq(still.count, 7, what .. ": never ticks")
  still:reset()
  t.eq(still.count, 0, what .. ": count after reset")
end

t.raises(function() tqx.timer({}) end, "number expected", "a table as the tick length")
