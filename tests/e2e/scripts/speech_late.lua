-- tqx.screen_reader with no speech service at first, then one started while the script runs.
local t = require("testlib")
local d = require("driven")
local sp = require("speech")
local record = assert(os.getenv("SPEECH_RECORD"))

local ffi = require("ffi")
ffi.cdef [[
  struct gloam_ts { long tv_sec; long tv_nsec; };
  int clock_gettime(int clock, struct gloam_ts* ts);
]]
local function now()
  local ts = ffi.new("struct gloam_ts")
  ffi.C.clock_gettime(1, ts)
  return tonumber(ts.tv_sec) + tonumber(ts.tv_nsec) * 1e-9
end

local entries = {"speak_any", "speak_any_interrupt", "sd_is_available", "speak_sd",
  "speak_sd_interrupt"}
for _, name in ipairs({"nvda", "jaws", "wineyes", "sa", "sapi", "dolphin", "vo"}) do
  entries[#entries + 1] = name .. "_is_available"
  entries[#entries + 1] = "speak_" .. name
  entries[#entries + 1] = "speak_" .. name .. "_interrupt"
end
t.eq(#entries, 26, "every entry of the reader is tried")

local sr = tqx.screen_reader()
-- The first attempt may try to start the service; afterwards each retry is a bare connect.
for round = 1, 4 do
  local start = now()
  for _, entry in ipairs(entries) do
    t.eq(sr[entry](sr, "nobody listens"), false, entry .. " with no service (round " .. round .. ")")
  end
  local took = now() - start
  io.stderr:write(string.format("round %d without a service: %.3f s\n", round, took))
  if round > 1 then
    t.truthy(took < 1, string.format("round %d of 26 entries returns quickly (took %.3f s)",
      round, took))
  end
end

d.step("start_server")
t.eq(sr:speak_any("the service came up"), true, "speak_any once the service is up")
t.same_list(sp.wait_lines(record, 1), {"the service came up"}, "heard by the late service")

-- The service goes away under an open connection: speaking fails, and the game goes on (a write
-- to the dead socket must not end the program with SIGPIPE).
d.step("stop_server")
for i = 1, 3 do
  t.eq(sr:speak_any("after the service stopped " .. i), false, "speak_any to a stopped service")
  t.eq(sr:speak_any_interrupt("interrupt " .. i), false, "speak_any_interrupt to a stopped service")
end

-- A service started again on the same socket is found without a restart of the game: the very
-- next text is heard.
d.step("restart_server")
t.eq(sr:speak_any("back again"), true, "speak_any after the service restarted")
t.same_list(sp.wait_lines(record, 1), {"back again"}, "heard by the restarted service")
t.eq(sr:speak_any_interrupt("and again"), true, "speak_any_interrupt after the restart")
t.same_list(sp.wait_lines(record, 2), {"back again", "and again"}, "both heard")
print("survived the stopped service")
