-- The house download as the shell calls it: addresses refused before any connection, a server
-- that is not there, and a wrong argument.
local t = require("testlib")
local download = require("house_download")

local refused = {
  {"ftp://example.com/h.json", "unsupported address ftp://example.com/h.json"},
  {"file:///etc/passwd", "unsupported address file:///etc/passwd"},
  {"gopher://example.com/h.json", "unsupported address gopher://example.com/h.json"},
  {"FTP://example.com/" .. string.rep("a", 200), "unsupported address FTP://example.com/" ..
    string.rep("a", 82)},
  {"example.com/h.json", "malformed address"},
  {"//example.com/h.json", "malformed address"},
  {"not an address", "malformed address"},
  {"", "malformed address"},
  {"http://example.com:99999/h.json", "malformed address"},
  {"http://example.com/h json", "malformed address"},
  {"http://example.com/h\r\nX: injected", "malformed address"},
  {"http://example.com/h\0.json", "malformed address"},
  -- Nothing listens on port 1.
  {"http://127.0.0.1:1/h.json", "connection refused"},
  {"HTTPS://127.0.0.1:1/h.json", "connection refused"},
}
for _, case in ipairs(refused) do
  local what = string.format("%q", case[1]):sub(1, 60)
  local body, problem = download.get(case[1])
  t.eq(body, nil, what .. ": no body")
  t.eq(problem, case[2], what .. ": why")
end

t.raises(function() download.get() end, "bad argument #1 to 'get' (string expected, got no value)",
  "no address")
t.raises(function() download.get({}) end, "string expected, got table", "a table for an address")

-- Started on a thread of its own, the download ends as get would have, whatever it met; its
-- result is taken once.
for _, case in ipairs(refused) do
  local what = string.format("%q", case[1]):sub(1, 60)
  local pending = download.start(case[1])
  local body, problem = pending:wait()
  t.eq(body, nil, what .. ": no body from the background download")
  t.eq(problem, case[2], what .. ": why, from the background download")
  t.eq(pending:done(), true, what .. ": done once waited for")
end
local pending = download.start("http://127.0.0.1:1/h.json")
pending:wait()
t.eq(select(2, pending:wait()), "the download's result was taken already", "a second wait")
t.raises(function() download.start() end,
  "bad argument #1 to 'start' (string expected, got no value)", "start with no address")
t.raises(function() pending.wait({}) end, "house_download.pending expected", "wait on another value")

-- A server that takes the connection and never answers: start returns at once, the start goes
-- on, and the wait ends with the download's own deadline.
local socket = require("socket")
local silent = assert(socket.bind("127.0.0.1", 0))
local _, port = silent:getsockname()
local slow = download.start("http://127.0.0.1:" .. port .. "/h.json")
t.eq(slow:done(), false, "a silent server's download is still under way after start")
t.eq(select(2, slow:wait()), "timeout", "the silent server's download ends in its deadline")
silent:close()
