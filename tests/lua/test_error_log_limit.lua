-- errors.log is bounded: a script logging in a loop stops at 1 MB, whole messages only, with one
-- line saying the log is full; nothing is written after it.
local t = require("testlib")

local notice = "The log is full (1 MB): later messages are not written.\n"
local line = string.rep("spam ", 19) .. "\n" -- 96 bytes
for i = 1, 100000 do tqx.log(line) end -- over 9 MB offered
tqx.log("ERR: a late error\n")

local text = t.read_file("errors.log")
t.truthy(#text <= 1048576, "the log stays within 1 MB, holds " .. #text .. " bytes")
t.eq(text:sub(-#notice), notice, "the log ends with the notice")
local _, notices = string.gsub(text, "The log is full", "")
t.eq(notices, 1, "the notice is written once")
local body = text:sub(1, -#notice - 1)
t.eq(#body % #line, 0, "only whole messages before the notice")
t.eq(body, string.rep(line, #body / #line), "the messages before it, unchanged")
t.truthy(#body > 1048576 - 200, "the log fills up to the limit, " .. #body .. " bytes of messages")
t.eq(string.find(text, "late error", 1, true), nil, "nothing after the notice")
