-- tqx.screen_reader against the rig's recording speech-dispatcher: what arrives, and in which order.
local t = require("testlib")
local sp = require("speech")
local record = assert(os.getenv("RIG_SPOKEN"), "RIG_SPOKEN is set")

local sr = tqx.screen_reader()
local expected = {}
-- Speaks through `entry` and waits until the text has reached the module.
local function says(entry, text, spoken)
  t.eq(sr[entry](sr, text), true, entry .. "(" .. string.format("%q", text) .. ")")
  expected[#expected + 1] = spoken or text
  t.same_list(sp.wait_lines(record, #expected), expected, "record after " .. entry)
end

-- Queued texts arrive in the order they were given.
for _, text in ipairs({"one", "two", "three"}) do
  t.eq(sr:speak_any(text), true, "speak_any(" .. text .. ")")
  expected[#expected + 1] = text
end
t.same_list(sp.wait_lines(record, 3), expected, "three queued texts, in order")
t.eq(sr:sd_is_available(), true, "sd_is_available with the service up")

says("speak_sd", "four")
says("speak_sd_interrupt", "five")
says("speak_any_interrupt", "six")
says("speak_any", "Gloam Manor: café, «quotes» and 'apostrophes'")
says("speak_any", 42, "42")
-- Only the text up to an embedded NUL is handed over.
says("speak_any", "before\0after", "before")

-- Empty text never reaches the service (which would stop answering the connection): every speech
-- entry refuses it at once, and speech goes on afterwards.
for _, entry in ipairs({"speak_any", "speak_any_interrupt", "speak_sd", "speak_sd_interrupt"}) do
  t.eq(sr[entry](sr, ""), false, entry .. " with empty text")
  t.eq(sr[entry](sr, "\0hidden"), false, entry .. " with text starting with NUL")
  t.eq(sr[entry](sr, nil), false, entry .. " with nil (the empty string)")
  says(entry, "after empty text through " .. entry)
end

tqx.rest(0.3)
t.same_list(sp.lines(record), expected, "nothing else was spoken")

-- Text the service would refuse (invalid UTF-8, control characters) is made fit before it goes,
-- and the connection keeps working after it.
says("speak_any", "room \255\254", "room \239\191\189\239\191\189")
says("speak_any_interrupt", "a\tbell\7 and an escape\27[0m", "a bell and an escape[0m")
t.eq(sr:speak_any("\1\2\3"), false, "a text of control characters only is not sent")
t.eq(sr:speak_any(""), false, "the empty text is not sent")
says("speak_any", "still speaking after them")
-- Megabytes of text reach the service cut to 32768 bytes.
says("speak_any", string.rep("x", 4 * 1024 * 1024), string.rep("x", 32768))
says("speak_any", "and after the long one")
