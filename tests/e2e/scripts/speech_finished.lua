-- tqx.screen_reader:speaking and :wait_speech against a speech service whose voice takes 20 ms a
-- character and records a message once it has been said whole; then the same service stopped
-- (SIGSTOP) and continued, which no speech call may wait out.
local t = require("testlib")
local sp = require("speech")
local record = assert(os.getenv("RIG_SPOKEN"))
local service = assert(io.open(assert(os.getenv("SPEECH_PID_FILE")))):read("*l")

local clock = tqx.timer(0.001)
local function timed(f)
  clock.count = 0
  local result = f()
  return result, clock.count / 1000
end
local function clear_record() io.open(record, "w"):close() end

local sr = tqx.screen_reader()
t.eq(sr:speaking(), false, "nothing queued: not speaking")
t.eq(sr:wait_speech(5), true, "nothing queued: the wait answers true")

-- Two messages queued: the wait ends once both have been said, not before.
clear_record()
local first, second = "The bottle stands to your left.", "Ring 1 of 5. Listen for the bottle."
t.eq(sr:speak_any(first), true, "speak_any(first)")
t.eq(sr:speak_any(second), true, "speak_any(second)")
t.eq(sr:speaking(), true, "speaking right after queueing")
local done, took = timed(function() return sr:wait_speech(20) end)
t.eq(done, true, "the wait saw both said (" .. took .. " s)")
t.same_list(sp.lines(record), {first, second}, "both were heard whole when the wait ended")
t.eq(sr:speaking(), false, "not speaking once both were said")
-- The voice takes 0.1 s plus 20 ms a character for each.
t.truthy(took >= 0.2 + 0.02 * (#first + #second) - 0.05, "the wait lasted as long as the voice")

-- An interrupted message is done at once; the wait covers only what replaced it.
clear_record()
sr:speak_any("A message long enough to be cut off well before its end, by the next one.")
tqx.rest(0.1)
sr:speak_any_interrupt("Aim.")
t.eq(sr:wait_speech(10), true, "the wait after an interruption ends")
t.same_list(sp.lines(record), {"Aim."}, "only the new text was heard whole")

-- A bounded wait answers false when the bound comes first, and the speech goes on.
clear_record()
sr:speak_any("Thirty characters of speech...")
done, took = timed(function() return sr:wait_speech(0.2) end)
t.eq(done, false, "a wait shorter than the speech answers false")
t.truthy(took >= 0.19 and took < 0.4, "and lasts its bound (" .. took .. " s)")
t.eq(sr:speaking(), true, "still speaking")
t.eq(sr:wait_speech(10), true, "a longer wait sees it said")

-- The service stopped: no call waits longer than a quarter of a second, and after the first none
-- waits at all (what they say is kept by the game until the service is back). A wait for speech lasts at most its bound, and once the service has owed its
-- answers for three seconds nothing counts as being said.
clear_record()
os.execute("kill -STOP " .. service)
local longest, total = 0, 0
for i = 1, 10 do
  local _, spent = timed(function() return sr:speak_any_interrupt("stopped " .. i) end)
  longest, total = math.max(longest, spent), total + spent
end
io.stderr:write(string.format("stopped service: longest call %.3f s, ten calls %.3f s\n",
  longest, total))
t.truthy(longest <= 0.3, "no call waited past the bound (longest " .. longest .. " s)")
t.truthy(total <= 0.4, "only one call waited at all (ten took " .. total .. " s)")
done, took = timed(function() return sr:wait_speech(0.5) end)
t.eq(done, false, "a wait on a stopped service does not see its speech said")
t.truthy(took < 0.7, "and lasts its bound (" .. took .. " s)")
tqx.rest(3)
t.eq(sr:speaking(), false, "after three seconds nothing counts as being said")
done, took = timed(function() return sr:wait_speech(5) end)
t.truthy(done and took < 0.1, "and a wait answers at once (" .. took .. " s)")

-- Continued: of the ten texts only the last is still wanted, and only it was kept for the
-- service; the script's rests send it, with no further speech call, and the next text is said
-- after it.
os.execute("kill -CONT " .. service)
local waited = 0
while #sp.lines(record) == 0 and waited < 10 do
  tqx.rest(0.05)
  waited = waited + 0.05
end
t.same_list(sp.lines(record), {"stopped 10"}, "the service was given the latest text only")
t.eq(sr:speak_any("Back again."), true, "speech after the service continued")
t.eq(sr:wait_speech(10), true, "and its end is heard")
t.same_list(sp.lines(record), {"stopped 10", "Back again."},
  "the latest text from the stall was said whole, then the text after")
