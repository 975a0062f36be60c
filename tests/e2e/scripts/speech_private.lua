-- tqx.screen_reader against a private speech-dispatcher that takes 0.5 s per message and writes
-- "end" after each one it finishes: cancelling, what other back-ends leave alone, and the shared
-- connection.
local t = require("testlib")
local sp = require("speech")
local record = assert(os.getenv("SPEECH_RECORD"))
local socket = assert(os.getenv("SPEECH_SOCKET"))

local function settle() tqx.rest(0.8) end

local a = tqx.screen_reader()
local b = tqx.screen_reader()
t.eq(sp.connections(socket), "", "constructing readers opens no connection")
t.eq(a:sd_is_available(), true, "sd_is_available opens the connection")
local shared = sp.connections(socket)
t.truthy(shared:match("^%d+$"), "one connection after the first reader's question (" .. shared .. ")")
t.eq(b:sd_is_available(), true, "the second reader finds the connection open")
t.eq(sp.connections(socket), shared, "both readers share that connection")

-- speak_any_interrupt cancels the message being spoken and the ones queued behind it.
t.eq(a:speak_any("first"), true, "speak_any(first)")
t.eq(b:speak_any("second"), true, "speak_any(second), from the other reader")
for _, text in ipairs({"third", "fourth", "fifth"}) do
  t.eq(a:speak_any(text), true, "speak_any(" .. text .. ")")
end
t.same_list(sp.wait_lines(record, 1), {"first"}, "first is being spoken")
t.eq(b:speak_any_interrupt("urgent"), true, "speak_any_interrupt(urgent)")
-- Until urgent has been spoken to its end (on a busy machine the server may take its time), and
-- a moment more for anything that should not come.
sp.wait_ending(record, {"urgent", "end"})
settle()
-- The server stops its module before it empties the queue, and now and then starts the next
-- queued message in between; everything behind that one is always dropped.
local heard = table.concat(sp.lines(record), ",")
t.truthy(heard == "first,urgent,end" or heard == "first,second,end,urgent,end",
  "first cut short, the queued texts dropped, urgent spoken to its end (heard " .. heard .. ")")
local function clear_record() io.open(record, "w"):close() end
clear_record()

-- The other back-ends' entries answer false and neither speak nor cancel.
t.eq(a:speak_any("queued one"), true, "speak_any(queued one)")
t.eq(a:speak_any("queued two"), true, "speak_any(queued two)")
sp.wait_lines(record, 1)
for _, name in ipairs({"nvda", "jaws", "wineyes", "sa", "sapi", "dolphin", "vo"}) do
  t.eq(a[name .. "_is_available"](a), false, name .. "_is_available")
  t.eq(a["speak_" .. name](a, "not via " .. name), false, "speak_" .. name)
  t.eq(a["speak_" .. name .. "_interrupt"](a, "not via " .. name), false,
    "speak_" .. name .. "_interrupt")
end
sp.wait_lines(record, 4)
settle()
t.same_list(sp.lines(record), {"queued one", "end", "queued two", "end"},
  "the queued texts were spoken to their ends, and nothing from the other back-ends")
clear_record()

-- The connection lives as long as any reader does.
a = nil
collectgarbage()
collectgarbage()
t.eq(b:speak_any("still here"), true, "the remaining reader speaks")
t.eq(sp.wait_lines(record, 1)[1], "still here", "the remaining reader was heard")
t.eq(sp.connections(socket), shared, "one reader destroyed: the same connection stays open")
b = nil
collectgarbage()
collectgarbage()
t.eq(sp.settled_connections(socket, ""), "", "the last reader destroyed: the connection is closed")
local c = tqx.screen_reader()
t.eq(sp.connections(socket), "", "a new reader opens nothing yet")
t.eq(c:speak_any("again"), true, "a new reader speaks")
local reopened = sp.connections(socket)
t.truthy(reopened:match("^%d+$") and reopened ~= shared, "it opened a new connection (" ..
  reopened .. ")")
t.eq(sp.wait_lines(record, 3)[3], "again", "the new reader was heard")
